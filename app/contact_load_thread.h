#pragma once
// After the login: read the contact directory, have the main window fill the
// contact list at once (WM_CONTACT_ROWS; it starts the head images), slide the
// loading window away, and fetch the own profile, asked again after a growing
// pause while it cannot be had, for the main window (WM_CONTACTS_LOADED).
// No head image is waited for.
#include "directory/contact_directory.h"
#include "service/head_image_fetcher.h"

#include "contacts/wx_list_ctrl.h"

#include <vector>

class CLoadDlg;
class CWebSession;
class StopSignal;

// A worker of the program's group, started by the main window on each login;
// the window stops it at the end and when the session ends. Its stop breaks
// off the profile request in flight and ends the pause before the next try.
void ContactLoadThread(CWebSession& session, CLoadDlg& loadingWindow, const StopSignal& stop);

// One row per Uin of the directory: column 0 nickname + "||||" + remark
// name, column 1 the Uin, column 2 the user name, and its head-image path.
// An entry that a shorter list of the directory lacks reads as empty.
std::vector<ContactRow> ContactRowsOf(const ContactDirectory& directory);
// The head image of each row: the directory's URL (moved out of it; none
// where the list is shorter) and the row's file.
std::vector<HeadImageJob> HeadImageJobsOf(std::vector<std::string>&& headImgUrls,
                                          const std::vector<ContactRow>& rows);
