#pragma once
// After the login: read the contact directory, give each contact its local
// key (directory/contact_book.h), have the main window fill the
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

// The row of a contact: column 0 nickname + "||||" + remark name, column 1
// its key, column 2 its user name, and its head image, heads/<key>.jpg.
ContactRow ContactRowOf(const ContactRecord& contact, const std::string& headsFolder);
// One row per contact, in the book's order.
std::vector<ContactRow> ContactRowsOf(const std::vector<ContactRecord>& contacts);
// The head image of each row: its contact's URL and the row's file.
std::vector<HeadImageJob> HeadImageJobsOf(const std::vector<ContactRecord>& contacts,
                                          const std::vector<ContactRow>& rows);
