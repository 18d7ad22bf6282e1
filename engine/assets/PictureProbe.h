#pragma once
#include <string>

// Whether a picture of that path ("assets/..." as a texture opens it) can be
// read, loose or from the manager's archives; asks quietly, loading and
// logging nothing, for callers that look for the end of a numbered series.
bool PictureExists(const std::string& path);
