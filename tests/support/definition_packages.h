#pragma once
// Interface definition packages built by the tests with libzip, so that no binary is committed.

#include <string>
#include <utility>
#include <vector>

namespace k27305::testing {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct PackageEntry {
  std::string name;
  std::string content;
};

// Writes a zip archive with the entries as given (names taken as they are, "../x" included); throws
// std::runtime_error on failure.
void WriteZipFile(const std::string& path, const std::vector<PackageEntry>& entries);

// The 28 values of a good "g2_server_lu" element, in the order of the definition row.
NamedValues GoodServerLuValues();
// Three features: LIMS_LOC, LIMS_TEST, UNITS.
std::vector<NamedValues> GoodFeatures();

// "definition.xml" with a "g2_server_lu" element holding `values` (as attributes, or as child elements) and
// one "feature" element per entry of `features` (as child elements).
std::string DefinitionXml(const NamedValues& values, const std::vector<NamedValues>& features,
                          bool values_as_attributes = true);

// Binary contents of the two files of a package: every byte value, CR LF and NUL included.
std::string HelpChmBytes();
std::string BrowserExeBytes();

// A whole good package: "collector", "locale", "version" (each one line, CR LF), "definition.xml",
// "help.chm" and "Browser.exe".
std::vector<PackageEntry> GoodPackage(const std::string& collector, const std::string& locale,
                                      const std::string& version, const std::string& definition_xml);

// Replaces the content of the entry `name` (which must exist) or adds it.
void SetEntry(std::vector<PackageEntry>& entries, const std::string& name, const std::string& content);

}  // namespace k27305::testing
