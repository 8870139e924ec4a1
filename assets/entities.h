#pragma once
// A level's entity text: blocks between braces of "key" "value" pairs, the
// way the format writes them. Read as plain text, without trusting it: an
// unclosed quote or brace ends the text, and stray characters are skipped.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct LevelEntity {
    std::vector<std::pair<std::string, std::string>> fields;  // in the text's order
};

std::vector<LevelEntity> parseEntities(const std::string& text);

// The value of the entity's first field named `key`; null when it has none.
const std::string* entityField(const LevelEntity& entity, const std::string& key);

// The first entity whose "classname" is `className`; null when none is.
const LevelEntity* firstEntityOfClass(const std::vector<LevelEntity>& entities, const std::string& className);

// The first three numbers of a value such as an origin ("-1008.000000 1040 152"),
// read as decimal numbers; a missing or unreadable one is 0.
void readEntityVector(const std::string& value, double out[3]);

// A number rounded to the nearest whole one, clamped to int32; 0 for NaN.
int32_t roundedToInt32(double value);

// A value's three numbers as whole units, each rounded (a spawn's origin as
// the player's start reads it).
void readEntityPoint(const std::string& value, int32_t out[3]);

// The brush model an entity's "model" names ("*N", 1 <= N < modelCount; the
// world, model 0, is no entity's), or -1.
int64_t entityModelIndex(const LevelEntity& entity, size_t modelCount);
