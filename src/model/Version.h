#pragma once
// Version constants written into workbooks and analyses.

namespace kestrine {

inline constexpr const char* APP_VERSION = "0.8.0";
inline constexpr const char* ENGINE_VERSION = "0.8.0";
inline constexpr int SCHEMA_VERSION = 1;

} // namespace kestrine
