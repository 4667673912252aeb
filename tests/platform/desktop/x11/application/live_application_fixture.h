// The whole application on the live desktop, in the native chat, with the scripted remote services of the
// application's tests.
#pragma once

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/foundation/run_loop.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace testsupport::live {

// Each test starts from fresh settings pointed at the scripted services; the application is reset after it.
class LiveApplicationTest : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
    // The native chat, not the chat service's web page.
    Defaults::set(Quillo::Keys::showNative(), true);
  }
  void TearDown() override {
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }
};

}  // namespace testsupport::live
