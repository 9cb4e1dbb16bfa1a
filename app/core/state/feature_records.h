// The members of AppState that belong to features not built yet. Each is an empty record under its owner's
// name; the feature that owns it gives it its members (and their locks) when it is built.
#pragma once

namespace tavro::app::core {

struct AssistState {};  // speak-to-type and my speech (assist)

}  // namespace tavro::app::core
