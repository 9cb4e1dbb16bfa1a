# The pages' fonts: the font files and their licence texts, copied at configure time from the font packages that
# web/package.json pins (installed into web/node_modules by tools/setup) into one folder of the build tree, served
# under /fonts/ by every page map that takes it as a root. Nothing of them is in the source tree, and no page loads
# a font from the network.
#
#   include(TavroWebFonts)
#   tavro_web_fonts(fonts_root)                       # ${fonts_root}/fonts/PretendardVariable.woff2, ...
#   tavro_asset_map(tavro_web_assets web_assets ROOTS "${CMAKE_SOURCE_DIR}/web" "${fonts_root}")
include_guard(GLOBAL)

# tavro_web_fonts(<out_var>): copies the fonts (again only when a package file changed) and sets <out_var> to the
# root folder that holds fonts/.
function(tavro_web_fonts out_var)
  set(modules "${CMAKE_SOURCE_DIR}/web/node_modules")
  set(root "${CMAKE_BINARY_DIR}/web_fonts")
  # Served name, then the file in web/node_modules. A face split by subset keeps one file per subset.
  set(files
    "PretendardVariable.woff2" "pretendard/dist/web/variable/woff2/PretendardVariable.woff2"
    "LICENSE-pretendard.txt" "pretendard/dist/LICENSE.txt"
    "NunitoVariable-latin.woff2" "@fontsource-variable/nunito/files/nunito-latin-wght-normal.woff2"
    "NunitoVariable-latin-ext.woff2" "@fontsource-variable/nunito/files/nunito-latin-ext-wght-normal.woff2"
    "LICENSE-nunito.txt" "@fontsource-variable/nunito/LICENSE"
    "AtkinsonHyperlegible-Regular-latin.woff2" "@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-400-normal.woff2"
    "AtkinsonHyperlegible-Regular-latin-ext.woff2" "@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-ext-400-normal.woff2"
    "AtkinsonHyperlegible-Bold-latin.woff2" "@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-700-normal.woff2"
    "AtkinsonHyperlegible-Bold-latin-ext.woff2" "@fontsource/atkinson-hyperlegible/files/atkinson-hyperlegible-latin-ext-700-normal.woff2"
    "LICENSE-atkinson-hyperlegible.txt" "@fontsource/atkinson-hyperlegible/LICENSE"
    "OpenDyslexic-Regular.woff2" "@fontsource/opendyslexic/files/opendyslexic-latin-400-normal.woff2"
    "OpenDyslexic-Bold.woff2" "@fontsource/opendyslexic/files/opendyslexic-latin-700-normal.woff2"
    "LICENSE-opendyslexic.txt" "@fontsource/opendyslexic/LICENSE")
  list(LENGTH files count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} name)
    list(GET files ${j} from)
    if(NOT EXISTS "${modules}/${from}")
      message(FATAL_ERROR "the font file ${from} is missing from web/node_modules: run tools/setup")
    endif()
    configure_file("${modules}/${from}" "${root}/fonts/${name}" COPYONLY)
  endforeach()
  set(${out_var} "${root}" PARENT_SCOPE)
endfunction()
