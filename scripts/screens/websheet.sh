# The web sheet over the settings panel, in every look (a dark app asks the pages for their dark
# style): the terms of use, the privacy notice its link leads to (reached with Tab and Return from
# inside the page, the sheet then titled by that page), the questions and answers, a page that
# fails to load (the backend drops the connection: the page engine's own error page, with reload
# available), and the offer of the desktop's browser where the sheet cannot draw pages
# (ORVEL_WEB_PAGES=browser):
# out/screenshots/websheet/<flavour>-<page>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots (which gives start_backend, live_drive, to_map, each_look).

websheet_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  local d="$out/websheet/$flavour"
  # A point on the page's heading, under the sheet's 56 px bar: orvel's settings show their pages
  # in the card column (at most 480 wide), zelvi's and pell's help centre in the window's middle.
  local w=${size%x*}
  local across=$w
  [ "$flavour" = orvel ] && across=$((w < 480 ? w : 480))
  local inPage="$((across / 2)),200"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:settingsButton;\
visible:settingsMenu;\
tap:settingsTermsButton;webloaded;settle;settle;shot:$d-terms-$suffix.png;\
click:$inPage;settle;key:Tab;settle;key:Return;text:${flavour^} privacy notice;webloaded;settle;\
shot:$d-privacy-$suffix.png;\
tap:closeButton;hidden:webView;tap:settingsFaqButton;webloaded;settle;settle;shot:$d-faq-$suffix.png;quit"
  arm_fault /pages/terms drop 1000
  arm_fault /help/articles drop 1000
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:settingsButton;\
visible:settingsMenu;\
tap:settingsTermsButton;webloaded;settle;settle;shot:$d-failed-$suffix.png;quit"
  clear_faults
  ORVEL_WEB_PAGES=browser live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");\
tap:settingsButton;visible:settingsMenu;tap:settingsTermsButton;visible:openInBrowserButton;settle;\
shot:$d-browser-offer-$suffix.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look websheet_look "$flavour"
  stop_backend
done
