// The settings dialogs of the main window's Configuration menu.

#include "ui/common_config_advanced.h"
#include "ui/common_config_connection.h"
#include "ui/common_config_nt_svc.h"
#include "ui/common_ui.h"
#include "ui/custom_config.h"

namespace k27305 {

// Each settings dialog lives on the stack and runs modally with exec, so the main window waits and
// the dialog is destroyed on return; its result is not looked at.
void CommonUI::OpenConnectionSettings() {
  CommonConfigConnection dialog(this);
  dialog.exec();
}

void CommonUI::OpenSourceSettings() {
  CustomConfig dialog(this);
  dialog.exec();
}

void CommonUI::OpenScheduleSettings() {
  CommonConfigNTSvc dialog(this);
  dialog.exec();
}

void CommonUI::OpenAdvancedSettings() {
  CommonConfigAdvanced dialog(this);
  dialog.exec();
}

}  // namespace k27305
