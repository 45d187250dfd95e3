// Builds XML property-list text: the format of the sheets, tables and the pack index.
#pragma once

#include <string>
#include <utility>
#include <vector>

/** Appends plist XML; the caller opens and closes dictionaries in order. */
class PlistText final {
public:
    PlistText();
    void beginDict(const std::string& key = "");
    void endDict();
    void string(const std::string& key, const std::string& value);
    void integer(const std::string& key, long long value);
    void boolean(const std::string& key, bool value);
    /** Closes the root and returns the document. */
    std::string finish();

    static std::string escape(const std::string& text);

private:
    void indent();
    void key(const std::string& name);
    std::string m_out;
    int m_depth = 0;
};
