#include "files/file_name.h"

bool NamesFile(const std::string& component) {
    if (component.empty() || component == "." || component == "..") {
        return false;
    }
    return component.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}
