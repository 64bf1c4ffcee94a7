# The map screen's sheets over the on-screen keyboard of a touch screen (Qt's virtual keyboard),
# each with its field being typed into: the destination search, the planner's place search and the
# favourite card's nickname and the end-of-trip reasons' comment (zelvi and pell: orvel's home card
# keeps no places and orvel asks for no rating), in every look:
# out/screenshots/keyboard/<flavour>-<sheet>-<look>-<scale>x-<size>.png; and the narrow window on a
# screen of 1920 x 1200 points, much larger than the window, where the keyboard along the screen's
# foot reaches far beyond the window, at 1x and 2x:
# out/screenshots/keyboard/<flavour>-<sheet>-light-<scale>x-430x900-on-1920x1200.png; and wide
# windows filling a screen of 1280 x 800 points (1280 x 800 at 1x, 1000 x 650 at 2x), light and
# dark: out/screenshots/keyboard/<flavour>-<sheet>-<look>-<scale>x-<size>-on-1280x800.png.
# Sourced by scripts/screenshots.

keyboard_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/keyboard/$1"
  local map="appearance:$look;$(to_map "$flavour");activate"
  QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "$map;tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:Hall;visible:searchRow0;settle;wait:1000;\
shot:$p-search-$s.png;quit"
  QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "$map;tap:searchBar;\
visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:searchRow0;key:Down;key:Return;\
visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle;tap:fromField;\
visible:plannerPlaceSearch;\
settle;type:searchDestinationBar:Hall;visible:searchRow0;settle;wait:1000;shot:$p-planner-search-$s.png;quit"
  [ "$flavour" = orvel ] && return
  # The end-of-trip reasons with their comment being typed: a short guided trip to where the
  # traveller stands arrives at once, and Done offers the rating (zelvi and pell ask for one).
  local at="-37.79500,144.97900" start="-37.80000,144.97400"
  [ "$flavour" = zelvi ] && at="-33.85500,151.22000" start="-33.86000,151.21500"
  ORVEL_LOCATION="fixed:$at" QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "$map;\
guide:$start,$at;visible:tbtArrivedSheet;settle;tap:tbtArrivedDone;visible:endOfTripFeedbackView;settle;\
tap:feedbackBad;visible:feedbackReasonList;settle;tap:feedbackReason4;tap:feedbackOtherText;settle;\
type:feedbackOtherText:The bridge on the route was closed;settle;wait:1000;shot:$p-feedback-reasons-$s.png;\
quit"
  keyboard_number=$((keyboard_number + 1))
  local number
  number=+6149157$(printf '%04d' $((6000 + keyboard_number)))
  QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "$map;signin:$number;settle;\
tap:searchBar;\
visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:searchRow0;key:Down;key:Return;\
visible:searchResultCardBody;settle;tap:placeFavouriteButton;visible:editFavouriteSave;settle;\
reveal:favouriteType_other;tap:favouriteType_other;\
visible:nicknameField;settle;tap:nicknameClear;value:nicknameField:text:;type:nicknameField:Mum's place;settle;wait:1000;shot:$p-favourite-$s.png;quit"
}

keyboard_number=0
for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look keyboard_look "$flavour"
  for scale in 1 2; do
    wanted_look "light-${scale}x-430x900" || continue
    shot_screen=1920x1200 keyboard_look "$flavour" light $scale 430x900 "light-${scale}x-430x900-on-1920x1200"
  done
  # Wide windows that fill a screen of 1280 x 800 points, where the keyboard takes half the window.
  for wide in "1 1280x800" "2 1000x650"; do
    read -r scale size <<<"$wide"
    for look in light dark; do
      wanted_look "$look-${scale}x-$size-on-1280x800" || continue
      shot_screen=1280x800 keyboard_look "$flavour" $look $scale $size "$look-${scale}x-$size-on-1280x800"
    done
  done
  stop_backend
done
