#pragma once
// After the login: read the contact directory, fetch every head image, slide
// the loading window away, fill the contact list, fetch the own head image and
// tell the main window (WM_CONTACTS_LOADED).
#include <string>
#include <vector>

#include "protocol/contact_directory.h"

class CWXListCtrl;

// param is a ContactLoadParams created with new; the thread deletes it.
unsigned ContactLoadThread(void* param);

// Appends the head-image paths to the list, then one row per path: column 0
// nickname + "||||" + remark name, column 1 the Uin, column 2 the user name.
// An entry that a shorter list of the directory lacks reads as empty.
void FillContactRows(CWXListCtrl& list, const ContactDirectory& directory, const std::vector<std::string>& headPaths);
