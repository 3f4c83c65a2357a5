#pragma once
// A contact key (or any value from outside) as one file-name component that
// Windows stores as it is: the same key always gives the same name and two
// keys never the same one. Characters Windows refuses (<>:"/\|?*, control
// characters) and "%" itself become %XX; so does the first character of a
// reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an
// extension, any case), of "mine" (the own head image's name), and a dot or
// blank at the end (Windows drops those), and "." and "..". Names made only
// of digits and letters, such as Uins, stay as they are.
#include <string>

// Empty for an empty key: it names no file.
std::string SafeFileName(const std::string& key);
