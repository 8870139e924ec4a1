// Placeholder until the real loader lands: every model is empty.
#include "assets/model.h"

void parseModel(const std::string*, const std::string&, const std::string*, const std::string&, Model&) {}
Model loadModel(const std::string&, const std::string&) { return Model{}; }
