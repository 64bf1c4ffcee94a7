# The welcome screen and every step of the sign-in sheet (mobile number, code, a refused code's
# alert and the code field after it, create account with its consent tick clear and set) in each
# flavour, the web sheet's browser offer, and in zelvi and pell the update alert of a backend
# that no longer accepts this version (orvel's is among the start-up screens), in every look:
# out/screenshots/startup-flavours/<flavour>-<screen>-<look>-<scale>x-<size>.png.
# orvel and zelvi reach the sheet from the welcome screen; pell, which shows no welcome screen,
# from its settings menu. Sourced by scripts/screenshots.

startup_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/startup-flavours/$1"
  # A new test number for each session, so each reaches the create-account step.
  startup_number=$((startup_number + 1))
  local number=0491571$(printf '%03d' "$startup_number")
  local to_sheet
  case "$flavour" in
    orvel) to_sheet="screen:walkthrough;tap:walkthroughSkip;screen:welcome;settle;\
shot:$p-welcome-$suffix.png;tap:sign-in-with-mobile-button" ;;
    zelvi) to_sheet="screen:welcome;settle;shot:$p-welcome-$suffix.png;tap:sign-in-with-mobile-button" ;;
    # pell's placeholder page shows only until 5 s after the window first showed: a slow start
    # goes from the splash straight to the map, so the session waits for the map alone.
    pell)  to_sheet="screen:map;settle;tap:settingsButton;visible:settingsMenu;tap:settingsSignIn" ;;
  esac
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$to_sheet;visible:signInPhoneStep;settle;\
shot:$p-signin-$suffix.png;type:signInPhoneField:$number;tap:signInContinue;visible:signInCodeStep;settle;\
shot:$p-signin-code-$suffix.png;type:signInCodeField:111111;tap:signInVerify;alert;settle;\
shot:$p-signin-code-refused-$suffix.png;tap:alertButton0;hidden:alertDialog;settle;\
shot:$p-signin-code-after-ok-$suffix.png;key:Ctrl+A;keys:123456;tap:signInVerify;visible:signUpStep;settle;\
shot:$p-signup-$suffix.png;type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;settle;\
shot:$p-signup-consent-$suffix.png;tap:signUpConsentBox;settle;shot:$p-signup-consent-ticked-$suffix.png;quit"
}

# The web sheet where it cannot draw a page (web pages go to the desktop's browser): its browser
# offer, over the terms link of the welcome screen (orvel, zelvi) or pell's questions and answers.
browser_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/startup-flavours/$1" page
  case "$flavour" in
    orvel) page="screen:walkthrough;tap:walkthroughSkip;screen:welcome;settle;tap:termsLink" ;;
    zelvi) page="screen:welcome;settle;tap:termsLink" ;;
    pell)  page="screen:map;settle;webpage:/pages/faq" ;;
  esac
  ORVEL_WEB_PAGES=browser live_drive "$flavour" "$size" "$scale" "appearance:$look;$page;\
visible:openInBrowserButton;settle;\
shot:$p-browser-offer-$suffix.png;quit"
}

# The update alert over the first screen, from a backend whose version gate is above this build.
# It is shot once the first screen after the splash is under it (zelvi's welcome screen, pell's
# placeholder page, or pell's map where a slow start skipped the placeholder).
gate_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 first=welcome
  [ "$flavour" = pell ] && first="placeholder|map"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;alert;screen:$first;settle;\
shot:$out/startup-flavours/$flavour-update-alert-$suffix.png;quit"
}

startup_number=0
for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look startup_look "$flavour"
  each_look browser_look "$flavour"
  stop_backend
  [ "$flavour" = orvel ] && continue
  start_backend "$flavour" --version-gate 9.0
  each_look gate_look "$flavour"
  stop_backend
done
