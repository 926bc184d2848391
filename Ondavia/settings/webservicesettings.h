#pragma once

class AppSettings;

// Hands the web-service addresses and keys kept in the settings to the radio
// library's program-wide configuration and to the extension library's
// look-ups; the main window calls it at start and after the settings changed.
void applyWebServiceSettings(const AppSettings &settings);
