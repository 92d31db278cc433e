#pragma once

class QApplication;

namespace quillon::app {

// Fusion with a neutral grey palette around the window colour DADADA.
void ApplyNeutralLook(QApplication& application);

} // namespace quillon::app
