/*
 * Builds a simulated tenant, either generated from a seed and a TenantScale or loaded from a JSON
 * tenant file, and writes it back out as JSON or CSV. A generated tenant stores no measurements:
 * Generated recomputes each one from the seed, the location parameter and a reading index.
 * ForEachMeasurement, MeasurementCount and Dump therefore branch on generated_ and behave alike
 * for both kinds. Ids are built arithmetically from smaller ids, and the limits in Validate keep
 * them from colliding. FindLp and ForEachMeasurement rely on lps sorted by id and loaded
 * measurements sorted by location parameter and time; Generate gets this order by construction and
 * Load gets it by sorting.
 */
#include "tenant.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "json.h"

namespace nimbra_sim {
namespace {

constexpr UtcSeconds kShortDelay = 300;   // most values are entered five minutes after they were taken
constexpr UtcSeconds kLongDelay = 7200;   // every fourth one two hours later
// "\xC2\xB0\x43" is °C: the C written as \x43, since a plain C would run on into the hex escape.
const char* const kUnits[] = {"mg/L", "\xC2\xB0\x43", "m\xC2\xB3/h", "pH", "NTU", "m\xC2\xB2"};
const char* const kBaseUnitTypes[] = {"UNITTYPE.CONCENTRATION", "UNITTYPE.TEMPERATURE", "UNITTYPE.FLOW",
                                      "UNITTYPE.PH", "UNITTYPE.TURBIDITY", "UNITTYPE.AREA"};
const char* const kOptionTexts[] = {"Low", "Medium", "High", "Absent", "Present", "Not sampled"};
const char* const kTexts[] = {"Clear", "Cloudy, light", "Brown \"muddy\"", "Green tint"};
const char* const kFirst[] = {"Anna", "Ben", "J\xC3\xB6rg", "Dana", "Emil"};
const char* const kLast[] = {"Lind", "Okafor", "M\xC3\xBCller", "Reyes", "Sato"};

// Mixes a 64-bit value with the splitmix64 finalizer. Every pseudo-random choice in this file
// comes from here, so the same seed always reproduces the same tenant and the same readings.
std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Maps a hash to [0, 1) in steps of one millionth; for example, h % 1000000 == 250000 gives 0.25.
// This is compared against note_share and symbol_share.
double Fraction(std::uint64_t h) { return static_cast<double>(h % 1000000) / 1000000.0; }

// Produces a UUID-shaped 36-character string (8-4-4-4-12 hex groups, with a literal 4 and a
// literal a leading the third and fourth groups). It is deterministic for each seed and salt pair.
// Generate uses salt 1 for the tenant id, 2 to 4 for twin types and 1000 plus the plant number for
// operations.
std::string Guid(std::uint64_t seed, std::uint64_t salt) {
  std::uint64_t a = SplitMix(seed * 31 + salt), b = SplitMix(a ^ salt);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>((b >> 48) & 0xFFF),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  return buf;
}

// Formats in the process's local time zone through POSIX localtime_r, so dump output depends on
// the TZ setting of the machine.
std::string LocalText(UtcSeconds t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The limits keep the derived ids unique. Plants and locations up to 999 keep p*1000+j inside one
// plant's block. Parameters and options up to 99 keep the two-digit suffixes of lp and option ids
// apart. Fewer than 100000 readings keep lp.id*100000+k+1 distinct. At most 98 users keeps ids 101
// to 198 clear of the reserved 199.
void Validate(const TenantScale& s) {
  auto check = [](bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("invalid tenant scale: ") + what);
  };
  check(s.plants >= 1 && s.plants <= 999, "plants must be 1 to 999");
  check(s.locations_per_plant >= 1 && s.locations_per_plant <= 999, "locations per plant must be 1 to 999");
  check(s.location_depth >= 1 && s.location_depth <= 3, "location depth must be 1 to 3");
  check(s.parameters_per_location >= 1 && s.parameters_per_location <= 99,
        "parameters per location must be 1 to 99");
  check(s.option_parameters >= 0 && s.text_parameters >= 0 &&
            s.option_parameters + s.text_parameters <= s.parameters_per_location,
        "option and text parameters must not exceed the parameters per location");
  check(s.options_per_parameter >= 1 && s.options_per_parameter <= 99, "options per parameter must be 1 to 99");
  // Capping readings per day at 1440 keeps the reading interval at 60 seconds or more.
  check(s.days >= 0 && s.readings_per_day >= 1 && s.readings_per_day <= 1440,
        "days must be 0 or more and readings per day 1 to 1440");
  check(static_cast<std::int64_t>(s.days) * s.readings_per_day < 100000,
        "days times readings per day must stay below 100000");
  check(s.note_share >= 0 && s.note_share <= 1 && s.symbol_share >= 0 && s.symbol_share <= 1,
        "note and symbol shares must be 0 to 1");
  check(s.users >= 1 && s.users <= 98, "users must be 1 to 98");
  check(s.log_entries >= 0, "log entries must be 0 or more");
}

}  // namespace

// An absent bound leaves that side open. For example, with lo = 100 and lo_inclusive false, t =
// 100 is rejected and t = 101 passes.
bool TimeWindow::Contains(UtcSeconds t) const {
  if (lo && (lo_inclusive ? t < *lo : t <= *lo)) return false;
  if (hi && (hi_inclusive ? t > *hi : t >= *hi)) return false;
  return true;
}

// Parameter kinds are assigned from the end of the list. With K = 10, 2 option parameters and 3
// text parameters, numbers 9 and 10 take option values, 6 to 8 take free text and 1 to 5 are
// numeric with a unit.
Tenant Tenant::Generate(const TenantScale& s) {
  Validate(s);
  Tenant t;
  t.generated_ = true;
  t.scale_ = s;
  t.name = s.tenant_name;
  const int K = s.parameters_per_location;
  for (int n = 1; n <= K; ++n) {
    Parameter p;
    p.id = n;
    p.key = "PARAMETERTYPE.PAR" + std::to_string(n);
    p.text = "Parameter " + std::to_string(n);
    p.unit = kUnits[(n - 1) % 6];
    p.base_unit_type = kBaseUnitTypes[(n - 1) % 6];
    if (n > K - s.option_parameters) {
      p.unit = "";
      p.base_unit_type = "UNITTYPE.NONE";
      for (int k = 1; k <= s.options_per_parameter; ++k) {
        OptionValue o;
        // Option ids are 50000 + n*100 + k; for example, parameter 9, option 3 gives 50903.
        // Generated derives vpo with this same formula, so the two must change together.
        o.id = 50000 + n * 100 + k;
        o.parameter_id = n;
        o.key = "PAR" + std::to_string(n) + "_OPT" + std::to_string(k);
        o.text = kOptionTexts[(k - 1) % 6];
        t.option_values.push_back(o);
      }
    } else if (n > K - s.option_parameters - s.text_parameters) {
      p.unit = "";
      p.base_unit_type = "UNITTYPE.NONE";
    }
    t.parameters.push_back(p);
  }
  int sort = 0;
  std::vector<std::int64_t> leaf_locations;
  for (int p = 1; p <= s.plants; ++p) {
    // A plant has id p*1000 and no parent, with the sort order 10000 + p; its locations take ids
    // p*1000+1 upward.
    const std::int64_t plant_id = p * 1000;
    t.locations.push_back({plant_id, "Plant " + std::to_string(p), std::nullopt, 10000 + p});
    for (int j = 1; j <= s.locations_per_plant; ++j) {
      Location l;
      l.id = plant_id + j;
      l.name = "Loc " + std::to_string(p) + "." + std::to_string(j);
      // Parents form chains of location_depth levels. With depth 3, Loc p.1 hangs under the plant,
      // p.2 under p.1 and p.3 under p.2, and p.4 starts again under the plant.
      l.parent = (j - 1) % s.location_depth == 0 ? plant_id : plant_id + j - 1;
      l.sort_order = ++sort;
      t.locations.push_back(l);
      leaf_locations.push_back(l.id);
      // Location parameter ids are location id * 100 + parameter number; for example, 2003 and 7
      // give 200307. Because locations and parameters are visited in ascending order, lps ends up
      // sorted by id, as FindLp's binary search needs.
      for (int n = 1; n <= K; ++n) t.lps.push_back({l.id * 100 + n, l.id, n});
    }
  }
  // Plants sort after their locations, so a reader must find parents listed after their children.
  std::stable_sort(t.locations.begin(), t.locations.end(),
                   [](const Location& a, const Location& b) { return a.sort_order < b.sort_order; });
  std::string domain;
  // The lowercased tenant name becomes the mail domain of every user name as it is, with no other
  // filtering of characters.
  for (char c : s.tenant_name) domain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int u = 1; u <= s.users; ++u) {
    User user;
    user.id = 100 + u;
    // Only users 1 to 5 take names from the fixed tables; later users get numbered placeholder
    // names.
    user.first_name = u <= 5 ? kFirst[u - 1] : "User" + std::to_string(u);
    user.last_name = u <= 5 ? kLast[u - 1] : "Number" + std::to_string(u);
    user.user_name = "user" + std::to_string(u) + "@" + domain + ".test";
    t.users.push_back(user);
  }
  // The one inactive user has the fixed id 199. Generated never picks it as a measuring user,
  // because it draws only from active users.
  t.users.push_back({199, "Former", "Staff", "former@" + domain + ".test", false});
  // A zero-day scale still spreads log entries over one day.
  const UtcSeconds span = static_cast<UtcSeconds>(std::max(s.days, 1)) * 86400;
  for (int e = 0; e < s.log_entries; ++e) {
    LogEntry le;
    le.id = 7000 + e;
    // When e is 3, 7, 11 and so on, the entry copies the location and time of the entry just
    // before it. The else branch always runs first at e = 0, so back() has an element to read.
    if (e % 4 == 3) {
      // same time and place as the entry before: a reader must keep only one record of the two
      le.location_id = t.log_entries.back().location_id;
      le.ts = t.log_entries.back().ts;
    } else {
      le.location_id = leaf_locations[static_cast<size_t>(e) % leaf_locations.size()];
      // Spreads entries evenly over the span, cycling through the leaf locations. Only the offset
      // is rounded down to a whole minute; for example, a span of 86400 with 7 entries puts e = 1
      // at start + 12300 instead of 12342.
      le.ts = s.start + (span * e / std::max(s.log_entries, 1)) / 60 * 60;
    }
    le.ts_text = FormatWithOffset(le.ts, s.log_offset_minutes);
    // Every fifth entry (e = 4, 9, ...) has no text. The others carry a two-line text with an
    // embedded newline.
    if (e % 5 != 4) le.text = "Entry " + std::to_string(e) + " pump check\nall fine";
    le.modified = le.ts + 60;
    le.modified_text = FormatUtc(le.modified);
    t.log_entries.push_back(le);
  }
  // Bench sheets are added from the last plant down. Each Daily Sheet lists at most the plant's
  // first three locations plus a fixed remarks row; only plant 1 gets an extra Weekly Sheet
  // without rows.
  for (int p = s.plants; p >= 1; --p) {
    const std::int64_t plant_id = p * 1000;
    JArray rows;
    for (int j = 1; j <= std::min(3, s.locations_per_plant); ++j) {
      rows.push_back(JObject{{"SystemID", std::to_string(plant_id + j)},
                             {"Label", "Loc " + std::to_string(p) + "." + std::to_string(j)}});
    }
    rows.push_back(JObject{{"SystemID", "X99"}, {"Label", "Remarks"}});
    t.bench_sheets.push_back(
        {plant_id, "Daily Sheet", ToJson(JObject{{"Title", "Daily Sheet"}, {"Rows", rows}}, JsonStyle::kCompact)});
    if (p == 1) {
      t.bench_sheets.push_back(
          {plant_id, "Weekly Sheet", ToJson(JObject{{"Title", "Weekly Sheet"}}, JsonStyle::kCompact)});
    }
  }
  t.tenant_id = Guid(s.seed, 1);
  t.twin_types = {{Guid(s.seed, 2), "Site", "SITE"},
                  {Guid(s.seed, 3), "Operation", "OPERATION"},
                  {Guid(s.seed, 4), "Process", "PROCESS"}};
  for (int p = 1; p <= s.plants; ++p) {
    t.operations.push_back({"Plant " + std::to_string(p), Guid(s.seed, 1000 + static_cast<std::uint64_t>(p))});
  }
  return t;
}

// Recomputes reading k of one location parameter purely from the seed, lp.id and k. With 24
// readings per day the interval is 3600, and parameter 3 is phased 120 seconds later, so its
// readings fall at start + k*3600 + 120.
Measurement Tenant::Generated(const LocationParameter& lp, int n, std::int64_t k) const {
  const TenantScale& s = scale_;
  const UtcSeconds interval = 86400 / s.readings_per_day;
  const UtcSeconds phase = ((n - 1) * 60) % interval;
  const std::uint64_t h =
      SplitMix(s.seed ^ SplitMix(static_cast<std::uint64_t>(lp.id) * 1000003ULL + static_cast<std::uint64_t>(k)));
  Measurement m;
  m.id = lp.id * 100000 + k + 1;
  m.lp_id = lp.id;
  m.ts = s.start + k * interval + phase;
  m.ts_text = FormatUtc(m.ts);
  // The entry time trails the reading by the long delay when h % 4 == 0 and by the short delay
  // otherwise. ForEachMeasurement's index bounds depend on these being the only two delays.
  m.mt = m.ts + (h % 4 == 0 ? kLongDelay : kShortDelay);
  m.mt_text = FormatUtcMillis(m.mt, static_cast<int>((h >> 8) % 1000));
  // The active list is rebuilt on every call. It cannot be empty for a generated tenant because
  // Validate requires at least one user and users 1 to n are all active.
  std::vector<const User*> active;
  for (const User& u : users)
    if (u.active) active.push_back(&u);
  m.mu = active[(h >> 16) % active.size()]->id;
  const int K = s.parameters_per_location;
  if (n > K - s.option_parameters) {
    m.vpo = 50000 + n * 100 + static_cast<std::int64_t>((h >> 24) % static_cast<std::uint64_t>(s.options_per_parameter)) + 1;
  } else if (n > K - s.option_parameters - s.text_parameters) {
    m.wt = kTexts[(h >> 24) % 4];
  } else {
    // Numeric readings range from 0.00 to 99.99 in steps of 0.01.
    double value = static_cast<double>((h >> 24) % 10000) / 100.0;
    m.vf = value;
    m.v = FormatNumber(value);
  }
  // Salting h differently gives the symbol and note draws independent values. A numeric reading
  // that gets a symbol note never also gets a free note.
  const double symbol_draw = Fraction(SplitMix(h ^ 0x51));
  const double note_draw = Fraction(SplitMix(h ^ 0xA7));
  if (m.vf && symbol_draw < s.symbol_share) {
    static const char* const kSymbolNotes[] = {"<", "ND", "> over range"};
    m.n = kSymbolNotes[(h >> 40) % 3];
  } else if (note_draw < s.note_share) {
    m.n = (k % 3 == 2) ? "Sample \"B\" retested" : "Checked, sample " + std::to_string(k + 1);
  }
  return m;
}

// The window filters on the entry time mt, not the reading time, yet visits come in reading-time
// order. The visitor returns false to stop early. An unknown lp id visits nothing.
void Tenant::ForEachMeasurement(std::int64_t lp_id, const TimeWindow& w,
                                const std::function<bool(const Measurement&)>& visit) const {
  const LocationParameter* lp = FindLp(lp_id);
  if (!lp) return;
  if (!generated_) {
    // Loaded measurements are sorted by lp_id and then by time stamp, so one binary search finds
    // the first reading of this location parameter.
    auto it = std::lower_bound(measurements_.begin(), measurements_.end(), lp_id,
                               [](const Measurement& m, std::int64_t id) { return m.lp_id < id; });
    for (; it != measurements_.end() && it->lp_id == lp_id; ++it) {
      if (w.Contains(it->mt) && !visit(*it)) return;
    }
    return;
  }
  const int n = static_cast<int>(lp->parameter_id);
  const UtcSeconds interval = 86400 / scale_.readings_per_day;
  const UtcSeconds base = scale_.start + ((n - 1) * 60) % interval;
  const std::int64_t count = static_cast<std::int64_t>(scale_.days) * scale_.readings_per_day;
  std::int64_t k_lo = 0, k_hi = count - 1;
  // A reading's mt lies between base + k*interval plus the short delay and plus the long delay, so
  // only k inside these bounds can match, with one index of slack either side for truncating
  // division. For example, with interval 3600 and lo = base + 36000, k starts at 7; Contains then
  // drops the few extra candidates.
  if (w.lo) k_lo = std::max<std::int64_t>(0, (*w.lo - kLongDelay - base) / interval - 1);
  // With zero days, count is 0 and k_hi becomes -1, so the loop runs no times.
  if (w.hi) k_hi = std::min<std::int64_t>(count - 1, (*w.hi - kShortDelay - base) / interval + 1);
  for (std::int64_t k = k_lo; k <= k_hi; ++k) {
    Measurement m = Generated(*lp, n, k);
    if (w.Contains(m.mt) && !visit(m)) return;
  }
}

// For a generated tenant, the count is computed from the scale without producing any reading.
std::size_t Tenant::MeasurementCount() const {
  if (!generated_) return measurements_.size();
  return lps.size() * static_cast<std::size_t>(scale_.days) * static_cast<std::size_t>(scale_.readings_per_day);
}

const Location* Tenant::FindLocation(std::int64_t id) const {
  for (const Location& l : locations)
    if (l.id == id) return &l;
  return nullptr;
}

const Parameter* Tenant::FindParameter(std::int64_t id) const {
  for (const Parameter& p : parameters)
    if (p.id == id) return &p;
  return nullptr;
}

// Tries a binary search first, which assumes lps is sorted by id. If that misses, a linear scan
// still finds an id in an unsorted list. It returns nullptr when the id is absent.
const LocationParameter* Tenant::FindLp(std::int64_t id) const {
  auto it = std::lower_bound(lps.begin(), lps.end(), id,
                             [](const LocationParameter& lp, std::int64_t v) { return lp.id < v; });
  if (it != lps.end() && it->id == id) return &*it;
  for (const LocationParameter& lp : lps)
    if (lp.id == id) return &lp;
  return nullptr;
}

const User* Tenant::FindUser(std::int64_t id) const {
  for (const User& u : users)
    if (u.id == id) return &u;
  return nullptr;
}

// Joins names root-first with backslashes, for example Plant 1\Loc 1.1\Loc 1.2. It climbs at most
// three parents and stops early at a parent id that names no location.
std::string Tenant::LocationPath(std::int64_t id) const {
  const Location* l = FindLocation(id);
  if (!l) return "";
  std::string path = l->name;
  for (int depth = 0; depth < 3 && l->parent; ++depth) {
    l = FindLocation(*l->parent);
    if (!l) break;
    path = l->name + "\\" + path;
  }
  return path;
}

// ---- loading -------------------------------------------------------------------------------------

namespace {

// An absent member and a JSON null are both treated as no value.
std::optional<std::string> OptText(const JValue& obj, const char* name) {
  const JValue* v = obj.Find(name);
  if (!v || v->IsNull()) return std::nullopt;
  return v->AsString();
}

const JValue& Need(const JValue& obj, const char* name) {
  const JValue* v = obj.Find(name);
  if (!v) throw std::runtime_error(std::string("missing member \"") + name + "\"");
  return *v;
}

UtcSeconds NeedTime(const JValue& obj, const char* name) {
  const std::string& text = Need(obj, name).AsString();
  auto t = ParseUtc(text);
  if (!t) throw std::runtime_error(std::string("member \"") + name + "\" is not a time stamp: " + text);
  return *t;
}

// A missing section counts as empty. An error inside an item is rethrown with its section and
// index, for example users[3]: missing member "id".
template <typename F>
void EachOf(const JValue& root, const char* section, F f) {
  const JValue* arr = root.Find(section);
  if (!arr) return;
  size_t i = 0;
  for (const JValue& item : arr->AsArray()) {
    try {
      f(item);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(section) + "[" + std::to_string(i) + "]: " + e.what());
    }
    ++i;
  }
}

}  // namespace

// Sections are read in a fixed order into a fresh Tenant, filling measurements_ instead of setting
// up generation. Any parse or member error is rethrown with the file path in front.
Tenant Tenant::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read tenant file " + path);
  std::stringstream buf;
  buf << in.rdbuf();
  Tenant t;
  try {
    JValue root = ParseJson(buf.str());
    t.name = OptText(root, "name").value_or("Acme");
    EachOf(root, "locations", [&](const JValue& o) {
      Location l;
      l.id = Need(o, "id").AsInt();
      l.name = Need(o, "name").AsString();
      const JValue* parent = o.Find("parent");
      if (parent && !parent->IsNull()) l.parent = parent->AsInt();
      const JValue* sort = o.Find("sortOrder");
      // Without a sortOrder, a location takes its position in the file (1-based) as its sort
      // order.
      l.sort_order = sort ? static_cast<int>(sort->AsInt()) : static_cast<int>(t.locations.size()) + 1;
      t.locations.push_back(l);
    });
    EachOf(root, "parameters", [&](const JValue& o) {
      Parameter p;
      p.id = Need(o, "id").AsInt();
      p.key = Need(o, "key").AsString();
      p.text = OptText(o, "text");
      p.unit = OptText(o, "unit").value_or("");
      p.base_unit_type = OptText(o, "baseUnitType").value_or("UNITTYPE.NONE");
      t.parameters.push_back(p);
    });
    EachOf(root, "locationParameters", [&](const JValue& o) {
      t.lps.push_back({Need(o, "id").AsInt(), Need(o, "location").AsInt(), Need(o, "parameter").AsInt()});
    });
    EachOf(root, "optionValues", [&](const JValue& o) {
      t.option_values.push_back({Need(o, "id").AsInt(), Need(o, "parameter").AsInt(), Need(o, "key").AsString(),
                                 OptText(o, "text")});
    });
    EachOf(root, "users", [&](const JValue& o) {
      const JValue* active = o.Find("active");
      // A user without an active member counts as active.
      t.users.push_back({Need(o, "id").AsInt(), Need(o, "firstName").AsString(), Need(o, "lastName").AsString(),
                         Need(o, "userName").AsString(), active ? active->AsBool() : true});
    });
    EachOf(root, "measurements", [&](const JValue& o) {
      Measurement m;
      m.id = Need(o, "id").AsInt();
      m.lp_id = Need(o, "lp").AsInt();
      m.ts = NeedTime(o, "timeStamp");
      // The original time stamp text is kept alongside the parsed seconds, so output echoes
      // exactly what the file held.
      m.ts_text = Need(o, "timeStamp").AsString();
      if (const JValue* v = o.Find("vf"); v && !v->IsNull()) m.vf = v->AsDouble();
      m.v = OptText(o, "v");
      if (const JValue* v = o.Find("vpo"); v && !v->IsNull()) m.vpo = v->AsInt();
      m.wt = OptText(o, "wt");
      m.mu = Need(o, "mu").AsInt();
      m.mt = NeedTime(o, "mt");
      m.mt_text = Need(o, "mt").AsString();
      m.n = OptText(o, "n");
      t.measurements_.push_back(m);
    });
    EachOf(root, "logEntries", [&](const JValue& o) {
      LogEntry le;
      le.id = Need(o, "id").AsInt();
      le.location_id = Need(o, "location").AsInt();
      le.ts = NeedTime(o, "timeStamp");
      le.ts_text = Need(o, "timeStamp").AsString();
      le.text = OptText(o, "text");
      le.modified = NeedTime(o, "modifiedOn");
      le.modified_text = Need(o, "modifiedOn").AsString();
      t.log_entries.push_back(le);
    });
    EachOf(root, "benchSheets", [&](const JValue& o) {
      t.bench_sheets.push_back(
          {Need(o, "location").AsInt(), Need(o, "name").AsString(), Need(o, "template").AsString()});
    });
    EachOf(root, "twinTypes", [&](const JValue& o) {
      t.twin_types.push_back(
          {Need(o, "id").AsString(), Need(o, "name").AsString(), Need(o, "description").AsString()});
    });
    EachOf(root, "operations", [&](const JValue& o) {
      t.operations.push_back({Need(o, "name").AsString(), Need(o, "twinReferenceId").AsString()});
    });
    // Without a tenantId, the tenant gets the seed-0 Guid, as do the defaults below.
    t.tenant_id = OptText(root, "tenantId").value_or(Guid(0, 1));
  } catch (const std::exception& e) {
    throw std::runtime_error("tenant file " + path + ": " + e.what());
  }
  // Defaults are filled in only when the file has none. Operations default to one per parentless
  // location, in file order, because the sort of locations comes after this step.
  if (t.twin_types.empty()) t.twin_types = {{Guid(0, 2), "Site", "SITE"}, {Guid(0, 3), "Operation", "OPERATION"}};
  if (t.operations.empty()) {
    for (const Location& l : t.locations)
      if (!l.parent) t.operations.push_back({l.name, Guid(0, 1000 + static_cast<std::uint64_t>(l.id))});
  }
  std::stable_sort(t.locations.begin(), t.locations.end(),
                   [](const Location& a, const Location& b) { return a.sort_order < b.sort_order; });
  // These sorts give FindLp its binary search order and give ForEachMeasurement's lower_bound its
  // lp_id and time order. Stable sorting keeps file order among equal keys.
  std::stable_sort(t.lps.begin(), t.lps.end(),
                   [](const LocationParameter& a, const LocationParameter& b) { return a.id < b.id; });
  std::stable_sort(t.measurements_.begin(), t.measurements_.end(), [](const Measurement& a, const Measurement& b) {
    return a.lp_id != b.lp_id ? a.lp_id < b.lp_id : a.ts < b.ts;
  });
  // Every measurement must name a known location parameter. Dump's row relies on this when it
  // reads lp without a null check.
  for (const Measurement& m : t.measurements_) {
    if (!t.FindLp(m.lp_id))
      throw std::runtime_error("tenant file " + path + ": measurement " + std::to_string(m.id) +
                               " names unknown location parameter " + std::to_string(m.lp_id));
  }
  return t;
}

// ---- dump ----------------------------------------------------------------------------------------

namespace {

// Always quotes the field and doubles embedded quotes; for example, Brown "muddy" becomes "Brown
// ""muddy""".
std::string CsvField(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Chooses CSV when the path ends in .csv (case-sensitive) and JSON otherwise, truncating any
// existing file. All measurements are streamed through ForEachMeasurement, so a generated tenant
// is never held in memory as a whole.
void Tenant::Dump(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write tenant dump " + path);
  const bool csv = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
  // An option's text falls back to its key; an unknown option id gives an empty string.
  auto option_text = [this](std::int64_t id) -> std::string {
    for (const OptionValue& o : option_values)
      if (o.id == id) return o.text.value_or(o.key);
    return "";
  };
  // lp is non-null for every visited measurement, but the parameter and user may be missing, and
  // then their columns are empty strings.
  auto row = [&](const Measurement& m) {
    const LocationParameter* lp = FindLp(m.lp_id);
    const Parameter* p = FindParameter(lp->parameter_id);
    const User* u = FindUser(m.mu);
    JObject o{{"id", static_cast<long long>(m.id)},
              {"lp", static_cast<long long>(m.lp_id)},
              {"locationId", static_cast<long long>(lp->location_id)},
              {"locationPath", LocationPath(lp->location_id)},
              {"parameterKey", p ? p->key : ""},
              {"parameterText", p && p->text ? *p->text : ""},
              {"unit", p ? p->unit : ""},
              {"timeStampUtc", FormatUtc(m.ts)},
              {"timeStampLocal", LocalText(m.ts)},
              {"modifiedUtc", FormatUtc(m.mt)},
              {"modifiedLocal", LocalText(m.mt)},
              {"vf", m.vf ? JValue(*m.vf) : JValue()},
              {"v", m.v ? JValue(*m.v) : JValue()},
              {"vpo", m.vpo ? JValue(static_cast<long long>(*m.vpo)) : JValue()},
              {"optionText", m.vpo ? JValue(option_text(*m.vpo)) : JValue()},
              {"wt", m.wt ? JValue(*m.wt) : JValue()},
              {"mu", static_cast<long long>(m.mu)},
              {"userFirstLast", u ? u->first_name + " " + u->last_name : ""},
              {"userName", u ? u->user_name : ""},
              {"n", m.n ? JValue(*m.n) : JValue()}};
    return o;
  };
  // The header comes from the keys of the first row, whose fixed literal order matches every later
  // row. Nulls become empty fields, strings are quoted and other values are written as compact
  // JSON, with CRLF line endings. A tenant without measurements produces an empty file with no
  // header.
  if (csv) {
    bool header = true;
    for (const LocationParameter& lp : lps) {
      ForEachMeasurement(lp.id, {}, [&](const Measurement& m) {
        JObject o = row(m);
        std::string line;
        for (size_t i = 0; i < o.size(); ++i) {
          if (i) line += ',';
          if (header) {
            line += o[i].first;
          } else if (o[i].second.IsString()) {
            line += CsvField(o[i].second.AsString());
          } else if (!o[i].second.IsNull()) {
            line += ToJson(o[i].second, JsonStyle::kCompact);
          }
        }
        // The first pass over the first row produced only column names, so that row's values are
        // built again before it is written.
        if (header) {
          out << line << "\r\n";
          header = false;
          line.clear();
          for (size_t i = 0; i < o.size(); ++i) {
            if (i) line += ',';
            if (o[i].second.IsString()) line += CsvField(o[i].second.AsString());
            else if (!o[i].second.IsNull()) line += ToJson(o[i].second, JsonStyle::kCompact);
          }
        }
        out << line << "\r\n";
        return true;
      });
    }
    return;
  }
  // Small sections are written compactly first. Measurements then follow one per line inside the
  // array, and first decides whether a comma precedes each one.
  JArray locs, params, lp_list, users_list, logs;
  for (const Location& l : locations) {
    locs.push_back(JObject{{"id", static_cast<long long>(l.id)},
                           {"name", l.name},
                           {"parent", l.parent ? JValue(static_cast<long long>(*l.parent)) : JValue()},
                           {"path", LocationPath(l.id)},
                           {"plant", !l.parent}});
  }
  for (const Parameter& p : parameters) {
    params.push_back(JObject{{"id", static_cast<long long>(p.id)},
                             {"key", p.key},
                             {"text", p.text ? JValue(*p.text) : JValue()},
                             {"unit", p.unit}});
  }
  for (const LocationParameter& lp : lps) {
    lp_list.push_back(JObject{{"id", static_cast<long long>(lp.id)},
                              {"location", static_cast<long long>(lp.location_id)},
                              {"parameter", static_cast<long long>(lp.parameter_id)}});
  }
  for (const User& u : users) {
    users_list.push_back(JObject{{"id", static_cast<long long>(u.id)},
                                 {"firstName", u.first_name},
                                 {"lastName", u.last_name},
                                 {"userName", u.user_name},
                                 {"active", u.active}});
  }
  for (const LogEntry& le : log_entries) {
    logs.push_back(JObject{{"id", static_cast<long long>(le.id)},
                           {"location", static_cast<long long>(le.location_id)},
                           {"locationPath", LocationPath(le.location_id)},
                           {"timeStampUtc", FormatUtc(le.ts)},
                           {"timeStampLocal", LocalText(le.ts)},
                           {"text", le.text ? JValue(*le.text) : JValue()},
                           {"modifiedUtc", FormatUtc(le.modified)}});
  }
  std::string head = "{\n\"locations\":" + ToJson(locs, JsonStyle::kCompact) +
                     ",\n\"parameters\":" + ToJson(params, JsonStyle::kCompact) +
                     ",\n\"locationParameters\":" + ToJson(lp_list, JsonStyle::kCompact) +
                     ",\n\"users\":" + ToJson(users_list, JsonStyle::kCompact) +
                     ",\n\"logEntries\":" + ToJson(logs, JsonStyle::kCompact) + ",\n\"measurements\":[";
  out << head;
  bool first = true;
  for (const LocationParameter& lp : lps) {
    ForEachMeasurement(lp.id, {}, [&](const Measurement& m) {
      out << (first ? "\n" : ",\n") << ToJson(row(m), JsonStyle::kCompact);
      first = false;
      return true;
    });
  }
  // Closes the measurements array and the top-level object; with no measurements the array is
  // written empty.
  out << "\n]\n}\n";
}

}  // namespace nimbra_sim
