// What the engine knows about the device it runs on: for now the player's language.
#pragma once

#include <optional>
#include <string_view>

namespace ke {

/** The languages the game tells apart; every other locale counts as `Other` (the English texts). */
enum class LanguageType { Chinese, Japanese, Other };

class Device final {
public:
    Device() = delete;

    /**
     * The language of the device: the override when one is set, else the first of the locale
     * variables LC_ALL, LC_MESSAGES and LANG that is set and not empty.
     */
    static LanguageType getLanguage();

    /** Forces a language (a command-line setting or a test); std::nullopt goes back to the locale. */
    static void setLanguageOverride(std::optional<LanguageType> language);

    /** Maps a locale name such as "zh_CN.UTF-8", "ja_JP" or "en_US" to a language. */
    static LanguageType languageFromLocale(std::string_view locale);
};

} // namespace ke
