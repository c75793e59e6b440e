#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k27305 {

// Identity of this build, as shown in the banner and the window caption.
inline constexpr std::string_view kProgramTitle = "K27305";
inline constexpr std::string_view kProductName = "27305";
inline constexpr std::string_view kProductDescription =
    "Corvane Tessary Direct Server-Side Interface to Corvane Nimbra";
inline constexpr std::string_view kBuildTag = "I20230117";
inline constexpr int kVersionMajor = 8;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 2;
// Fixed numbers of this build, shown in the banner.
inline constexpr std::string_view kBuildTypeNumber = "65";
inline constexpr std::string_view kBuildPlatformNumber = "149";

// The program's name: the configuration file, the marker file and the cipher key file are named after it,
// whichever executable (window or command line) runs.
inline constexpr std::string_view kProgramExeName = "Corvane_Tessary_K27305_Interface";

// "8.0.2".
std::string VersionText();

// The start-up banner, one entry per log line; `host_text` is the host information of AppNetInfo().
std::vector<std::string> BannerLines(std::string_view host_text);

// Caption of the main window.
std::string InteractiveCaption();

}  // namespace k27305
