// JSON documents for web-service replies and data files: nlohmann::json behind reads with defaults.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ke {

/**
 * A read-only view of a parsed JSON document or of one value inside it (views share the
 * document). Reads never throw: a missing field, a field of another JSON type or a view of
 * nothing gives the default. Numbers can be read in single precision (getFloat / asFloat), the
 * way the game reads numeric reply fields.
 */
class Json final {
public:
    /** A view of nothing: isValid() is false and every read gives its default. */
    Json();

    /** Parses `text`; on a syntax error the result is not valid and a log line says where. */
    static Json parse(std::string_view text);
    static Json parse(const void* data, size_t size);

    /** True when this view holds a value (a parsed document, an existing field or element). */
    bool isValid() const { return m_node != nullptr; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    /** Integer or floating-point number (bools are not numbers). */
    bool isNumber() const;
    bool isBool() const;

    bool has(const std::string& key) const;
    /** The field `key` of an object, else a view of nothing. */
    Json operator[](const std::string& key) const;
    Json operator[](const char* key) const { return (*this)[std::string(key)]; }
    /** Element `index` of an array, else a view of nothing. */
    Json operator[](size_t index) const;
    Json operator[](int index) const { return index < 0 ? Json() : (*this)[static_cast<size_t>(index)]; }
    /** Elements of an array or fields of an object; 0 otherwise. */
    size_t size() const;
    /** Field names of an object, in document order of the library (sorted). */
    std::vector<std::string> keys() const;

    /** This value as a string, or the default when it is not a string. */
    std::string asString(const std::string& defaultValue = "") const;
    /** A number truncated toward zero (clamped to the int range), or the default. */
    int asInt(int defaultValue = 0) const;
    /** A number in single precision, or the default. */
    float asFloat(float defaultValue = 0.0f) const;
    double asDouble(double defaultValue = 0.0) const;
    bool asBool(bool defaultValue = false) const;

    /** Field reads: (*this)[key].asX(default). */
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    double getDouble(const std::string& key, double defaultValue = 0.0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;

    /** Compact text of this value ("" for a view of nothing). */
    std::string dump() const;
    /** The library's value, for anything this wrapper does not cover (nullptr for nothing). */
    const nlohmann::json* raw() const { return m_node; }

private:
    Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node);

    std::shared_ptr<const nlohmann::json> m_root;
    const nlohmann::json* m_node = nullptr;
};

} // namespace ke
