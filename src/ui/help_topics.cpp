/*
 * Gathers every help-topic constant of the header into one vector, in the header's order. A new
 * topic constant is missing from this list until it is added here, and two constants with the same
 * value would appear twice.
 */
#include "ui/help_topics.h"

namespace k27305 {

std::vector<std::string_view> HelpTopicsInUse() {
  return {kHelpContents,
          kHelpStepByStep,
          kHelpIntroduction,
          kHelpHowTo,
          kHelpMainMenu,
          kHelpReleaseNotesInterface,
          kHelpReleaseNotesType,
          kHelpReleaseNotesPlatform,
          kHelpInterfaceTopics,
          kHelpDatePicker,
          kHelpVariablePicker,
          kHelpVersionValidation,
          kHelpCollector,
          kHelpSuperUser,
          kHelpAbout,
          kHelpScheduleSettings,
          kHelpConnectionSettings,
          kHelpSourceSettings,
          kHelpAdvancedSettings,
          kHelpUnitConversion,
          kHelpAiMapping,
          kHelpServiceControl,
          kHelpActivityLog,
          kHelpSourceTest,
          kHelpLastRun,
          kHelpDefinitionUpload};
}

}  // namespace k27305
