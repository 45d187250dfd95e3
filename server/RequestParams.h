// The query parameters of one request, read with the checks every endpoint shares: present once,
// at most 128 bytes, and of the expected form. A failed read leaves a one-line reason. The query is
// read here from the request's address, not from the HTTP library's parameters: each `&` part is
// one parameter (repeats are all counted) and its value is everything after its first `=`.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kserver {

class RequestParams final {
public:
    enum class Form {
        Key,  // application keys and words: letters, digits, '.', '_', '-'
        Id,   // device ids: as Key, and ':'
        Name, // display names: printable UTF-8 without control characters
    };
    static constexpr size_t kMaxLength = 128;

    explicit RequestParams(const httplib::Request& req);

    /** The query of a request target (after its first `?`) as decoded name/value pairs, in order. */
    static std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& target);

    /** True when `name` is given (once or more). */
    bool has(const char* name) const;

    /** A required text parameter of `form`. */
    bool text(const char* name, Form form, std::string* out);
    /** An optional text parameter (`*out` keeps its value when absent) that must be one of `allowed` (comma-separated). */
    bool choice(const char* name, const char* allowed, std::string* out);
    /** A required decimal integer in [min, max], written without sign or leading zeros. */
    bool integer(const char* name, int64_t min, int64_t max, int64_t* out);

    /** Why the last read failed. */
    const std::string& reason() const { return m_reason; }

    /** True when `text` is of `form` (length included). */
    static bool valid(const std::string& text, Form form);

private:
    // The single value of `name`; false with a reason when missing (and `required`), repeated or too long.
    bool single(const char* name, bool required, std::string* out, bool* present);

    std::vector<std::pair<std::string, std::string>> m_params;
    std::string m_reason;
};

} // namespace kserver
