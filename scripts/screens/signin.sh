# The sign-in sheet's waits and alerts, in each flavour and every look: the number's info alert,
# the loading overlay of each step while the backend holds its request back (number, code,
# create account), the create-account step's cancel alert, the error alert of a code request the
# backend refuses, and the error alert of an expired code (a test number ending in 999 gets a code
# that has already expired), and the sheet as a guest's star on a stop card opens it (after the
# sign-in-required alert's Sign In), and the number step over the on-screen keyboard of a touch
# screen (Qt's virtual keyboard) with a number typed, also on a screen of 1920 x 1200 points, much
# larger than the window: out/screenshots/signin/<flavour>-<screen>-<look>-<scale>x-<size>.png
# (<size>-on-1920x1200 for the larger screen); and the create-account step over the keyboard with
# its texts typed, a window of 430 x 800 on a screen of 1280 x 800 points (<size>-on-1280x800).
# Sourced by scripts/screenshots.

signin_sheet() { # flavour: the steps from a first launch to the sheet's number step
  case "$1" in
    orvel) echo "screen:walkthrough;tap:walkthroughSkip;screen:welcome;settle;\
tap:sign-in-with-mobile-button" ;;
    zelvi) echo "screen:welcome;settle;tap:sign-in-with-mobile-button" ;;
    # pell shows no welcome screen: its sheet opens from the settings menu.
    pell)  echo "screen:map;settle;tap:settingsButton;visible:settingsMenu;tap:settingsSignIn" ;;
  esac
}

signin_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/signin/$1"
  # A new test number for each session, so each account still needs its details.
  signin_number=$((signin_number + 1))
  local number
  number=0491572$(printf '%03d' "$signin_number")
  local sheet
  sheet="appearance:$look;$(signin_sheet "$flavour");visible:signInPhoneStep;settle"
  # Each request of the sheet is held back long enough to be seen waiting: the code request, the
  # sign-in and the account's update (the update is the first request to the user's record).
  arm_fault /identity/v1/verifications delay=4000 1
  arm_fault /identity/v1/sign-in delay=4000 1
  arm_fault /identity/v1/user delay=4000 1
  live_drive "$flavour" "$size" "$scale" "$sheet;tap:signInPhoneInfo;alert;settle;shot:$p-number-info-$s.png;\
key:Escape;hidden:alertDialog;type:signInPhoneField:$number;tap:signInContinue;wait:1200;\
shot:$p-number-loading-$s.png;\
visible:signInCodeStep;settle;type:signInCodeField:123456;tap:signInVerify;wait:1200;\
shot:$p-code-loading-$s.png;\
visible:signUpStep;settle;tap:signUpCancel;alert;settle;shot:$p-signup-cancel-$s.png;key:Escape;\
hidden:alertDialog;\
type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;tap:signUpConsentBox;tap:signUpCreate;\
wait:1200;\
shot:$p-signup-loading-$s.png;quit"
  clear_faults
  # The code request refused once, then an expired code.
  arm_fault /identity/v1/verifications status=503 1
  live_drive "$flavour" "$size" "$scale" "$sheet;type:signInPhoneField:0491573999;tap:signInContinue;alert;\
settle;\
shot:$p-number-error-$s.png;key:Escape;hidden:alertDialog;tap:signInContinue;visible:signInCodeStep;settle;\
type:signInCodeField:123456;tap:signInVerify;alert;settle;shot:$p-code-expired-$s.png;quit"
  clear_faults
}

# The sheet over the map and the stop card, opened by a guest's star.
signin_star_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/signin/$1"
  # zelvi's map starts on cycling: its stops show on the public transport map.
  local stops=""
  [ "$flavour" = zelvi ] && stops="tap:chip_4;settle;"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");${stops}tapmarker:stop;\
visible:stopCardLayer;settle;tap:stopFavouriteButton;alert;tap:alertButton0;visible:signInPhoneStep;settle;\
shot:$p-from-star-$s.png;quit"
}

# The number step with the on-screen keyboard up: the field and Continue above it.
signin_keyboard_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/signin/$1"
  QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "appearance:$look;\
$(signin_sheet "$flavour");\
activate;visible:signInPhoneStep;settle;type:signInPhoneField:0491570156;settle;\
shot:$p-number-keyboard-$s.png;quit"
}

# The create-account step with the on-screen keyboard up, the name and e-mail typed: the consent
# tick shows above the keys. A window of 430 x 800 points on a screen of 1280 x 800 points (2560 x
# 1600 pixels at 2x), where the keyboard along the screen's foot takes half the window.
signup_keyboard_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/signin/$1"
  signin_number=$((signin_number + 1))
  local number
  number=0491572$(printf '%03d' "$signin_number")
  QT_IM_MODULE=qtvirtualkeyboard live_drive "$flavour" "$size" "$scale" "appearance:$look;\
$(signin_sheet "$flavour");activate;visible:signInPhoneStep;settle;type:signInPhoneField:$number;\
tap:signInContinue;visible:signInCodeStep;settle;type:signInCodeField:123456;tap:signInVerify;\
visible:signUpStep;settle;type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;settle;\
wait:1000;shot:$p-signup-keyboard-$s.png;quit"
}

signin_number=0
for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look signin_look "$flavour"
  each_look signin_star_look "$flavour"
  each_look signin_keyboard_look "$flavour"
  # The same on a screen much larger than the window, whose foot the keyboard spans.
  for scale in 1 2; do
    wanted_look "light-${scale}x-430x900" || continue
    shot_screen=1920x1200 signin_keyboard_look "$flavour" light $scale 430x900 \
      "light-${scale}x-430x900-on-1920x1200"
  done
  for look in light dark; do
    for scale in 1 2; do
      wanted_look "$look-${scale}x-430x800-on-1280x800" || continue
      shot_screen=1280x800 signup_keyboard_look "$flavour" $look $scale 430x800 \
        "$look-${scale}x-430x800-on-1280x800"
    done
  done
  stop_backend
done
