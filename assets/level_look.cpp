#include "assets/level_look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/entities.h"
#include "gfx/matrices.h"

bool skyBoxNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '/') return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return false;
    }
    return true;
}

LevelLook readLevelLook(const std::string& entityText) {
    LevelLook look;
    const std::vector<LevelEntity> entities = parseEntities(entityText);
    const LevelEntity* view = firstEntityOfClass(entities, "quendorax_view");
    if (view == nullptr) return look;
    if (const std::string* distance = entityField(*view, "distance")) {
        const double value = std::strtod(distance->c_str(), nullptr);
        if (std::isfinite(value) && value > double(viewFarPlane))
            look.viewDistance = float(std::min(value, double(longestViewDistance)));
    }
    if (const std::string* sky = entityField(*view, "sky"))
        if (skyBoxNameAllowed(*sky)) look.skyBox = *sky;
    if (const std::string* layer = entityField(*view, "sky_layer")) {
        double numbers[4];
        const char* at = layer->c_str();
        int read = 0;
        for (; read < 4; ++read) {
            char* end = nullptr;
            numbers[read] = std::strtod(at, &end);
            if (end == at || !std::isfinite(numbers[read])) break;
            numbers[read] = std::clamp(numbers[read], -100.0, 100.0);
            at = end;
        }
        if (read == 4) {
            look.skyLayer = true;
            for (int k = 0; k < 2; ++k) look.skyScroll[k] = float(numbers[k]), look.skyScale[k] = float(numbers[2 + k]);
        }
    }
    return look;
}

glm::mat4 projectionOf(const LevelLook& look) {
    if (look.viewDistance == viewFarPlane) return projectionMatrix;
    return glm::perspective(glm::radians(60.0f), 1.3333334f, 0.1f, look.viewDistance);
}

float hazeScaleOf(const LevelLook& look) { return viewFarPlane / look.viewDistance; }
