/*
 * Builds definition packages for tests. It writes zip archives with libzip from named entries,
 * produces definition.xml text with pugixml from server-lu values and feature lists, and generates
 * fixed filler bytes for the help and browser entries. GoodPackage assembles a complete set of six
 * entries. SetEntry lets a test replace or add one entry before WriteZipFile writes the archive.
 */
#include "support/definition_packages.h"

#include <zip.h>

#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace std::string_literals;

namespace k27305::testing {

void WriteZipFile(const std::string& path, const std::vector<PackageEntry>& entries) {
  int code = 0;
  // ZIP_TRUNCATE replaces any archive already at `path`.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) throw std::runtime_error("cannot create the zip file " + path);
  for (const PackageEntry& entry : entries) {
    // With freep 0, libzip does not own the content and reads it only at zip_close. That close
    // runs while `entries` is still in scope.
    zip_source_t* source = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
    if (source == nullptr || zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that zip_file_add rejected still belongs to the caller and must be freed here.
      if (source != nullptr) zip_source_free(source);
      // The message is copied first because zip_discard frees the archive that holds it.
      const std::string error = zip_strerror(zip);
      zip_discard(zip);
      throw std::runtime_error("cannot add '" + entry.name + "' to " + path + ": " + error);
    }
  }
  // The data is written only here. If closing fails, the archive stays open and has to be
  // discarded.
  if (zip_close(zip) != 0) {
    const std::string error = zip_strerror(zip);
    zip_discard(zip);
    throw std::runtime_error("cannot write " + path + ": " + error);
  }
}

// The values mix booleans in several spellings ("true", "True", "TRUE", "no"), empty values,
// quotes and punctuation.
NamedValues GoodServerLuValues() {
  return {
      {"QUICK_DESC", "Nimbra laboratory interface (test)"},
      {"COLLECTOR_CONTEXT", "K27305 'quoted' context"},
      {"COLLECTOR_TYPE", "LIMS"},
      {"COLLECTOR_COM", "K27305.Interface"},
      {"BROWSER_IMPLEMENTED", "true"},
      {"UD_REQ1", "true"},
      {"UD_REQ2", "True"},
      {"UD_REQ3", "false"},
      {"UD_REQ4", ""},
      {"UD_REQ5", "TRUE"},
      {"UD_CAPTION1", "Location"},
      {"UD_CAPTION2", ""},
      {"UD_CAPTION3", "Test"},
      {"UD_CAPTION4", ""},
      {"UD_CAPTION5", "O'Brien; drop table files; --"},
      {"BROWSER_CHM_ARTICLE_ID", "12036"},
      {"BROWSER_REQ1", "True"},
      {"BROWSER_REQ2", "true"},
      {"BROWSER_REQ3", "no"},
      {"BROWSER_REQ4", "true"},
      {"BROWSER_REQ5", ""},
      {"BROWSER_CAPTION1", "Plant"},
      {"BROWSER_CAPTION2", ""},
      {"BROWSER_CAPTION3", ""},
      {"BROWSER_CAPTION4", ""},
      {"BROWSER_CAPTION5", "Parameter"},
      {"COLLECTOR_DATEADJUST_IMPLEMENTED", "True"},
      {"COLLECTOR_DATEADJUST_CAPTION", ""},
  };
}

// UNITS has an empty CURVALUE, and its description holds both kinds of quote.
std::vector<NamedValues> GoodFeatures() {
  return {
      {{"KEYVALUE", "LIMS_LOC"}, {"CURVALUE", "Location"}, {"KEY_DESC", "Nimbra location path"}},
      {{"KEYVALUE", "LIMS_TEST"}, {"CURVALUE", "Parameter"}, {"KEY_DESC", "Nimbra parameter name"}},
      {{"KEYVALUE", "UNITS"}, {"CURVALUE", ""}, {"KEY_DESC", "Units as '%' or \"mg/L\""}},
  };
}

// Server-lu values become attributes or child-element text depending on `values_as_attributes`.
// For example, COLLECTOR_TYPE=LIMS becomes `COLLECTOR_TYPE="LIMS"` or
// `<COLLECTOR_TYPE>LIMS</COLLECTOR_TYPE>`. Features are always written as child elements.
std::string DefinitionXml(const NamedValues& values, const std::vector<NamedValues>& features,
                          bool values_as_attributes) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("definition");
  pugi::xml_node server_lu = root.append_child("g2_server_lu");
  for (const auto& [name, value] : values) {
    if (values_as_attributes) {
      server_lu.append_attribute(name.c_str()) = value.c_str();
    } else {
      server_lu.append_child(name.c_str()).text() = value.c_str();
    }
  }
  pugi::xml_node feature_list = root.append_child("features");
  for (const NamedValues& feature : features) {
    pugi::xml_node element = feature_list.append_child("feature");
    for (const auto& [name, value] : feature) element.append_child(name.c_str()).text() = value.c_str();
  }
  std::ostringstream text;
  document.save(text);
  return text.str();
}

std::string HelpChmBytes() {
  std::string bytes = "ITSF";
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 31 + 7) % 256);
  // The `s` literal keeps the embedded NUL, so the total is 4 + 5000 + 6 = 5010 bytes.
  bytes += "\r\n\0end"s;
  return bytes;
}

std::string BrowserExeBytes() {
  std::string bytes = "MZ";
  // The result is 3002 bytes. Because i = 0 gives 0, the content includes a NUL byte.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 17) % 256);
  return bytes;
}

std::vector<PackageEntry> GoodPackage(const std::string& collector, const std::string& locale,
                                      const std::string& version, const std::string& definition_xml) {
  // The three text entries end in CRLF.
  return {
      {"collector", collector + "\r\n"},  {"locale", locale + "\r\n"},  {"version", version + "\r\n"},
      {"definition.xml", definition_xml}, {"help.chm", HelpChmBytes()}, {"Browser.exe", BrowserExeBytes()},
  };
}

// Only the first entry with a matching name is replaced. If no entry matches, a new one is
// appended.
void SetEntry(std::vector<PackageEntry>& entries, const std::string& name, const std::string& content) {
  for (PackageEntry& entry : entries) {
    if (entry.name == name) {
      entry.content = content;
      return;
    }
  }
  entries.push_back({name, content});
}

}  // namespace k27305::testing
