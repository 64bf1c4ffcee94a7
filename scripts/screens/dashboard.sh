# The home card with a favourite stop and its live departure in its three positions (lowest,
# full screen, middle), the edit-favourite card and the settings menu, on the live map of each
# flavour, in every look; in zelvi and pell also the settings menu signed out, signed in as a
# wheel turn scrolls it (with its scroll bar where the window is too short for it), its log-out
# sheet and its deactivate and contact-support alerts:
# out/screenshots/dashboard/<flavour>-<screen>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots (which gives start_backend, live_drive, to_map, each_look).

dashboard_look() { # flavour number look scale size suffix
  local flavour=$1 number=$2 look=$3 scale=$4 size=$5 suffix=$6
  local w=${size%x*} h=${size#*x} p="$out/dashboard/$flavour"
  local x=$((w > 600 ? 240 : w / 2))
  # The card's middle position shows min(367, h x 367 / 829) of it: from full screen, a drag
  # down by less than the middle position's padding (h - that - 120) rests it there.
  local docked=$((h * 367 / 829 < 367 ? h * 367 / 829 : 367))
  # zelvi's map starts on cycling: its stops show on the public transport map.
  local stops=""
  [ "$flavour" = zelvi ] && stops="tap:chip_4;settle;"
  # orvel's home card has no favourites: its traveller keeps them on the stop card's star.
  local favourite="visible:favouriteStopDeparture;"
  [ "$flavour" = orvel ] && favourite=""
  local start
  start=$(to_map "$flavour")
  # A backend of its own for each look: the stop is not yet a favourite of the test number.
  start_backend "$flavour"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$start;signin:$number;settle;\
${stops}tapmarker:stop;visible:stopCardLayer;settle;tap:stopFavouriteButton;visible:editFavouriteSave;settle;\
shot:$p-edit-favourite-$suffix.png;tap:editFavouriteSave;hidden:editFavouriteCard;key:Escape;\
visible:dashboardCard;${favourite}settle;shot:$p-home-$suffix.png;\
drag:$x,$((h - 148)),-$((h - 300));settle;shot:$p-home-expanded-$suffix.png;\
drag:$x,150,$(((h - docked - 120) / 2));settle;shot:$p-home-middle-$suffix.png;\
tap:settingsButton;visible:settingsMenu;settle;shot:$p-settings-$suffix.png;quit"
  stop_backend
}

# The account side of the settings menu (zelvi and pell: orvel's menu has no account section).
# The mail application is never started under test: the deactivation mail's hand-over fails,
# which raises the contact-support alert.
settings_look() { # flavour number look scale size suffix
  local flavour=$1 number=$2 look=$3 scale=$4 size=$5 suffix=$6 p="$out/dashboard/$flavour"
  [ "$flavour" = orvel ] && return 0
  # A wheel turn over the middle of the menu (in the card column of a wide window), down and
  # then back to its top.
  local w=${size%x*} h=${size#*x}
  local x=$((w > 600 ? 240 : w / 2))
  local down="wheel:$x,$((h / 2)),-3" up="wheel:$x,$((h / 2)),6"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");\
tap:settingsButton;visible:settingsSignIn;settle;shot:$p-settings-signed-out-$suffix.png;key:Escape;\
hidden:settingsMenu;\
signin:$number;settle;tap:settingsButton;visible:settingsLogOut;settle;\
$down;wait:300;shot:$p-settings-scrolled-$suffix.png;$up;settle;\
tap:settingsLogOut;alert;settle;shot:$p-log-out-$suffix.png;key:Escape;hidden:alertDialog;\
tap:settingsDeactivate;alert;settle;shot:$p-deactivate-$suffix.png;tap:alertButton0;wait:1000;\
alert;settle;shot:$p-contact-support-$suffix.png;quit"
}

for flavour in "${flavours[@]}"; do
  # One test number of the sample backend per flavour (its code is always 123456).
  case "$flavour" in
    orvel) number=+61491570201 ;;
    zelvi) number=+61491570202 ;;
    *)     number=+61491570203 ;;
  esac
  each_look dashboard_look "$flavour" "$number"
  start_backend "$flavour"
  each_look settings_look "$flavour" "$number"
  stop_backend
done
