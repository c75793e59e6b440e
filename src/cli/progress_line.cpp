/*
 * Implements the live progress line. The import's callbacks update one ImportProgressState, and
 * Draw formats it with ProgressText and rewrites the terminal line in place. Redraws are limited
 * to one per 100 ms unless a caller forces one. ActivityLine clears the line, prints the activity
 * text and redraws below it, and the destructor clears whatever is still shown. All times come
 * from the clock function passed to the constructor.
 */
#include "progress_line.h"

#include <algorithm>
#include <cstdio>

namespace k27305::cli {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{100};
constexpr std::string_view kClearLine = "\r\033[K";

std::string Elapsed(double seconds) {
  // Negative times are clamped to zero and fractions dropped. For example, 3725.9 seconds becomes
  // 3725, printed as "01:02:05"; hours above 99 simply print more digits.
  const long total = static_cast<long>(std::max(seconds, 0.0));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

std::string ProgressText(const ImportProgressState& state, double elapsed_seconds) {
  std::string text = "facility " + std::to_string(state.facility_number) + " of " +
                     std::to_string(state.facility_count) + " " + state.facility + " | ";
  text += state.walking ? "records " + std::to_string(state.walked) + " of " + std::to_string(state.read)
                        : std::string("reading the source");
  text += " | " + std::to_string(state.logical_writes) + " values written | ";
  // The rate covers the whole run: 7200 records walked in 150 seconds gives "48.0". At zero
  // elapsed time the fixed text avoids a division by zero.
  text += elapsed_seconds > 0 ? OneDecimal(state.walked_total / elapsed_seconds) : std::string("0.0");
  return text + " records/s | " + Elapsed(elapsed_seconds);
}

ImportProgressLine::ImportProgressLine(std::ostream& out, int columns, MonotonicNow now)
    : out_(out), columns_(std::max(columns, 10)), now_(std::move(now)), started_(now_()) {}

ImportProgressLine::~ImportProgressLine() { Clear(); }

void ImportProgressLine::FacilityStarted(int number, int count, std::string_view facility) {
  // RecordsWalked receives per-facility counts, so the run total before this facility is kept to
  // rebuild the total. For example, 400 records in the first facility plus 120 in the second gives
  // walked_total 520.
  walked_before_facility_ = state_.walked_total;
  state_.facility_number = number;
  state_.facility_count = count;
  state_.facility = std::string(facility);
  state_.walking = false;
  state_.walked = 0;
  state_.read = 0;
  Draw(true);
}

void ImportProgressLine::RecordsWalked(int walked, int read) {
  state_.walking = true;
  state_.walked = walked;
  state_.read = read;
  state_.walked_total = walked_before_facility_ + walked;
  // The draw is forced when a facility's records are all walked, so its final count shows even
  // inside the 100 ms throttle.
  Draw(walked == read);
}

// No draw here: the new count appears with the next draw.
void ImportProgressLine::WritesDone(int logical_writes) { state_.logical_writes = logical_writes; }

void ImportProgressLine::ActivityLine(std::string_view line) {
  Clear();
  out_ << line << '\n';
  // Redrawn only once a facility has started, so activity lines before the first FacilityStarted
  // do not leave an empty progress line.
  if (state_.facility_count > 0) Draw(true);
  out_.flush();
}

void ImportProgressLine::Draw(bool force) {
  const auto now = now_();
  // Skipped only when not forced, a line is on screen and less than 100 ms have passed. After
  // Clear, shown_ is false, so the next draw always goes through.
  if (!force && shown_ && now - drawn_at_ < kRedrawEvery) return;
  drawn_at_ = now;
  std::string text = ProgressText(state_, std::chrono::duration<double>(now - started_).count());
  // One column stays free: a line that fills the last column makes some terminals wrap.
  if (static_cast<int>(text.size()) >= columns_) text.resize(static_cast<std::size_t>(columns_ - 1));
  out_ << kClearLine << text << std::flush;
  shown_ = true;
}

void ImportProgressLine::Clear() {
  // Does nothing when no line is shown, so a line that was never drawn emits no escape sequence on
  // destruction.
  if (!shown_) return;
  out_ << kClearLine << std::flush;
  shown_ = false;
}

}  // namespace k27305::cli
