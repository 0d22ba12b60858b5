// TZUBApp: the application object, which builds the main window.
#pragma once

#include "owl/Application.h"

class TZUBApp : public TApplication {
public:
  TZUBApp() = default;

protected:
  void InitMainWindow() override;
};

// The title of the main window.
inline constexpr const char* MainWindowTitle = "ZUB - Quillmate";
