#pragma once
// Walking the service's JSON answers without a parser of the whole: where a
// value ends (strings with their escapes, nested objects and arrays), the
// elements of one array or object, and the few kinds of value the readers
// take. Everything works on the UTF-8 text as received; a value cut short by
// the end of the text is no value.
#include <cstddef>
#include <functional>
#include <string>

// Where the JSON value starting at `at` (blanks before it skipped) ends, one
// past it; npos when the text ends first or the value is malformed.
std::size_t ValueEnd(const std::string& text, std::size_t at);

// Calls `each` with the begin and end of every element of the array or
// member value of the object at `at` (for an object also with the member's
// name, decoded). False when it is not one (`open` is '[' or '{'), or is cut.
using ElementFn = std::function<void(const std::string& name, std::size_t begin, std::size_t end)>;
bool Elements(const std::string& text, std::size_t at, char open, const ElementFn& each);

// Where the value of the first `"name":` anywhere in the text begins, or npos.
std::size_t MemberValue(const std::string& text, const std::string& name);

bool IsDigits(const std::string& text);
// A string value decoded (without its quotes); any other value as it stands.
std::string StringValue(const std::string& raw);
// True when the answer's first "Ret" is the number 0.
bool RetIsZero(const std::string& answer);
