#pragma once
// The application: it brings up the user interface and runs the main window
// as a modal dialog for the whole run; when that dialog ends, the program ends.
class CVeskApp {
public:
    // Runs the whole program; FALSE, as there is nothing to run after it.
    int InitInstance();
};
