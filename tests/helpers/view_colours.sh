#!/usr/bin/env bash
# Checks that the widgets name no colour and no opacity of their own: below the views, the features, the earlier
# generation and the application (but Views/Shared/Theme and Palette, where colours and their levels are written), no
# colour given by its numbers or as "#" text, no named Qt colour but black, white and transparent, no colour derived
# by a factor of its own (darker(), lighter()), and no opacity between none and whole written as a number to
# setAlphaF(), setOpacity() or setAlpha(). Prints each as file:line and fails when there is one.
# Usage: view_colours.sh SRC_DIR
set -euo pipefail
cd "$1"
numbers='QColor\(\s*[0-9]|QColor::from(Rgb|Hsv|Hsl|Cmyk)[A-Za-z]*\(|"#[0-9A-Fa-f]{3,8}"'
derived='\.(darker|lighter)\('
named='Qt::(red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b'
opacity='set(AlphaF|Opacity)\(\s*0*\.[0-9]*[1-9]|setAlpha\(\s*([1-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-4])\s*\)'
folders=()
for folder in Views Features Legacy QuillApp; do [ -d "$folder" ] && folders+=("$folder"); done
found=$(grep -rnE --include='*.cpp' --include='*.h' "$numbers|$named|$derived|$opacity" "${folders[@]}" |
  grep -vE '^Views/Shared/(Theme|Palette)\.' || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "a colour or an opacity of a widget's own: name it in Views/Shared/Theme or as a level of Emphasis (Palette.h)"
  exit 1
fi
