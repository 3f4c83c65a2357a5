// Resource ids of the program: dialog templates, their controls, images.
#pragma once

#define IDI_APP                 100   // application icon: two speech bubbles
#define IDD_MAIN                102   // main window
#define IDD_LOGIN               129   // login window, caption "扫描二维码"
#define IDD_LOADING             130   // loading window
#define IDR_LOADING_GIF         134   // loading animation, resource type "GIF"
#define IDD_CHAT                136   // chat window
#define IDI_MINIMIZE            137   // blue round button, white minus
#define IDI_CLOSE               138   // magenta round button, white cross
#define IDC_POINTING_HAND       139   // pointing-hand cursor
#define IDD_HELP                141   // help window, caption "如何扫描"
#define IDB_HELP                142   // help illustration
#define IDI_APP_UNREAD          143   // the application icon with a red dot: messages are unread

#define IDC_QR_PICTURE          1000
#define IDC_NICKNAME            1003
#define IDC_SIGNATURE           1004
#define IDC_LOADING_PICTURE     1006
#define IDC_CHAT_INPUT          1008
#define IDC_MINIMIZE            1009
#define IDC_CLOSE               1010  // in the main window
#define IDC_LOGIN_STATUS        1010  // in the login window
#define IDC_HELP_PICTURE        1012
#define IDC_HOW_TO_SCAN         1013
#define IDC_ABOUT               1014
#define IDC_HISTORY_SEARCH      1015  // the main window's search entry, over the list
#define IDC_HISTORY_RESULTS     1016  // its results, in the list's place while it has a text
#define IDC_LOGIN_AGAIN         1017  // "切换帐号" / "重新登录", shown only when it applies
#define IDC_CONTACT_LIST        1111
#define IDC_MESSAGE_VIEW        2222
