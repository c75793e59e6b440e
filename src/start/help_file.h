#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// The help pages live in a folder "help/" beside the program, one HTML page per topic.
void SetHelpFile(std::string path);
// The help folder, ending with "/"; empty until start-up set it.
const std::string& HelpFile();
// The page of a topic: help folder + topic + ".html" ("12044" gives ".../help/12044.html").
std::string HelpTopicPath(std::string_view topic);
// The help folder of a program folder.
std::string HelpFolderOf(std::string_view program_folder);

}  // namespace k27305
