// page_profile_prepare: makes a web profile the program's page profile: tavro:// served from the asset map,
// every request of another scheme blocked (nothing comes from disk or the network), and page settings that keep
// pages off the clipboard, plug-ins, other origins and the user's files. Once per profile; user interface thread.
#pragma once

#include <QWebEngineProfile>

#include "assets/asset_map.h"

namespace tavro::app::ui {

void page_profile_prepare(QWebEngineProfile& profile, const assets::AssetMap& map);

}  // namespace tavro::app::ui
