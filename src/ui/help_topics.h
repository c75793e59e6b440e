#pragma once

#include <string_view>
#include <vector>

namespace k27305 {

// Help topics of the main window's menus.
inline constexpr std::string_view kHelpContents = "12036";
inline constexpr std::string_view kHelpStepByStep = "12069";
inline constexpr std::string_view kHelpIntroduction = "8L1M7B";
inline constexpr std::string_view kHelpHowTo = "7M5I4H";
inline constexpr std::string_view kHelpMainMenu = "1O6V8O";
inline constexpr std::string_view kHelpReleaseNotesInterface = "12359";
inline constexpr std::string_view kHelpReleaseNotesType = "12322";
inline constexpr std::string_view kHelpReleaseNotesPlatform = "12033";
inline constexpr std::string_view kHelpInterfaceTopics = "6J2U7A";
// Help topics of the windows and boxes.
inline constexpr std::string_view kHelpDatePicker = "12058";
inline constexpr std::string_view kHelpVariablePicker = "12059";
inline constexpr std::string_view kHelpVersionValidation = "12230";
inline constexpr std::string_view kHelpCollector = "collector";
inline constexpr std::string_view kHelpSuperUser = "super-user";
inline constexpr std::string_view kHelpAbout = "about";
// Help topics of the settings dialogs.
inline constexpr std::string_view kHelpScheduleSettings = "12044";
inline constexpr std::string_view kHelpConnectionSettings = "connection";
inline constexpr std::string_view kHelpSourceSettings = "source-settings";
inline constexpr std::string_view kHelpAdvancedSettings = "advanced";
inline constexpr std::string_view kHelpUnitConversion = "units";
inline constexpr std::string_view kHelpAiMapping = "ai-mapping";
// Help topics of the service views and tools.
inline constexpr std::string_view kHelpServiceControl = "12047";
inline constexpr std::string_view kHelpActivityLog = "12049";
inline constexpr std::string_view kHelpSourceTest = "source-test";
inline constexpr std::string_view kHelpLastRun = "last-run";
inline constexpr std::string_view kHelpDefinitionUpload = "definition-upload";

// Every help topic the windows of the program can show; each needs its page in the help folder.
std::vector<std::string_view> HelpTopicsInUse();

}  // namespace k27305
