# The web sheet over the settings panel, with the terms of use and then the questions and answers,
# in every look (a dark app asks the pages for their dark style):
# out/screenshots/websheet/<flavour>-<page>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots (which gives start_backend, live_drive, to_map, each_look).

websheet_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  local d="$out/websheet/$flavour"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:settingsButton;visible:settingsMenu;\
tap:settingsTermsButton;webloaded;settle;settle;shot:$d-terms-$suffix.png;tap:closeButton;hidden:webView;\
tap:settingsFaqButton;webloaded;settle;settle;shot:$d-faq-$suffix.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look websheet_look "$flavour"
  stop_backend
done
