// Runs every step of the UI resource generation into the application package folder.
#pragma once

#include <string>

class UiGenerator final {
public:
    struct Options {
        std::string source;  ///< tools/uigen (manifest, texts)
        std::string package; ///< the application package folder
        std::string work;    ///< scratch folder of this tool (list of files it wrote)
        std::string fontLatin, fontLatinRegular, fontCjk;
        int jobs = 4;
        bool verbose = false; ///< print the time of every step
    };

    explicit UiGenerator(Options options);
    /** Generates everything; returns the process exit code (0 when every resource was made). */
    int run();

private:
    Options m_options;
};
