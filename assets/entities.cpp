/*
 * Turns entity text into lists of string pairs and reads typed values out of them on demand.
 * parseEntities makes the one scan and keeps each value as text; the lookups search those fields
 * in order and return pointers into the caller's entities, which must outlive them. The number
 * readers fall back to 0, and the model lookup to -1.
 */
#include "assets/entities.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The quoted string starting at `at` (on its opening quote); moves `at`
// past the closing quote, or to the end when there is none.
std::string quoted(const std::string& text, size_t& at) {
    const size_t end = text.find('"', at + 1);
    const size_t stop = end == std::string::npos ? text.size() : end;
    // When the quote is the last character, at + 1 equals the text's size, which substr accepts,
    // giving an empty string.
    std::string value = text.substr(at + 1, stop - at - 1);
    at = end == std::string::npos ? text.size() : end + 1;
    return value;
}

}  // namespace

std::vector<LevelEntity> parseEntities(const std::string& text) {
    std::vector<LevelEntity> entities;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '{') {
            ++at;
            continue;
        }
        ++at;
        LevelEntity entity;
        std::string key;
        // Quoted strings alternate between key and value, so "a" "b" "c" yields one pair and the
        // leftover key is dropped. A brace inside quotes does not end the block, since quoted()
        // steps over it.
        bool haveKey = false;
        while (at < text.size() && text[at] != '}') {
            if (text[at] == '"') {
                std::string word = quoted(text, at);
                if (haveKey) entity.fields.emplace_back(std::move(key), std::move(word));
                else key = std::move(word);
                haveKey = !haveKey;
            } else {
                ++at;
            }
        }
        if (at < text.size()) ++at;
        entities.push_back(std::move(entity));
    }
    return entities;
}

const std::string* entityField(const LevelEntity& entity, const std::string& key) {
    for (const auto& field : entity.fields)
        if (field.first == key) return &field.second;
    return nullptr;
}

const LevelEntity* firstEntityOfClass(const std::vector<LevelEntity>& entities, const std::string& className) {
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        if (name && *name == className) return &entity;
    }
    return nullptr;
}

void readEntityVector(const std::string& value, double out[3]) {
    size_t at = 0;
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = 0.0;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        const size_t end = value.find_first_of(" \t", at);
        const std::string word = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? value.size() : end;
        char* stop = nullptr;
        const double number = std::strtod(word.c_str(), &stop);
        // An unreadable or infinite word still uses up its axis: "5 x 7" gives 5, 0, 7.
        if (stop != word.c_str() && std::isfinite(number)) out[axis] = number;
    }
}

void readEntityPoint(const std::string& value, int32_t out[3]) {
    double point[3];
    readEntityVector(value, point);
    for (int axis = 0; axis < 3; ++axis) out[axis] = roundedToInt32(point[axis]);
}

int32_t roundedToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // Clamped before the cast, as converting a double outside int32's range is undefined;
    // infinities end here too.
    if (rounded >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

int64_t entityModelIndex(const LevelEntity& entity, size_t modelCount) {
    const std::string* model = entityField(entity, "model");
    if (!model || model->size() < 2 || (*model)[0] != '*') return -1;
    char* end = nullptr;
    const long index = std::strtol(model->c_str() + 1, &end, 10);
    // The whole rest must be digits: with 4 models "*3" gives 3, while "*3x", "*0" and "*4" give
    // -1. Testing the sign first keeps a negative index from becoming a huge size_t.
    if (*end != '\0' || index <= 0 || size_t(index) >= modelCount) return -1;
    return index;
}
