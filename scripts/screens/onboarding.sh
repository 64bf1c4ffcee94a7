# The first-run walkthrough of orvel, each of its three pages, in every look:
# out/screenshots/onboarding/orvel-walkthrough-<page>-<look>-<scale>x-<size>.png; then the
# sign-in sheet's refused code and its create-account step in every flavour (below).
# Sourced by scripts/screenshots.
onboarding_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 s=$4 d="$out/onboarding/orvel"
  live_drive orvel "$size" "$scale" "appearance:$look;screen:walkthrough;settle;shot:$d-walkthrough-1-$s.png;key:Right;settle;shot:$d-walkthrough-2-$s.png;key:Right;settle;visible:walkthroughDone;shot:$d-walkthrough-3-$s.png;quit"
}

if [[ " ${flavours[*]} " == *" orvel "* ]]; then
  start_backend orvel
  each_look onboarding_shots
  stop_backend
fi

# The sign-in sheet when the code is refused (its alert, and the code field after Ok, which has
# the keyboard again) and the create-account step with its consent tick clear and set, in each
# flavour: out/screenshots/onboarding/<flavour>-<screen>-<look>-<scale>x-<size>.png.
signin_session=10
signin_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 d="$out/onboarding/$1"
  # A new test number for each session, so the sign-in goes on to the create-account step.
  local number=04915704$signin_session
  signin_session=$((signin_session + 1))
  local open
  case "$flavour" in
    orvel) open="screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:welcomeSignIn" ;;
    zelvi) open="screen:welcome;tap:welcomeSignIn" ;;
    pell)  open="$(to_map pell);tap:settingsButton;visible:settingsMenu;settle;tap:settingsSignIn" ;;
  esac
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$open;visible:signInPhoneStep;settle;type:signInPhoneField:$number;tap:signInContinue;visible:signInCodeStep;settle;type:signInCodeField:111111;tap:signInVerify;alert;settle;shot:$d-signin-code-refused-$s.png;tap:alertButton0;hidden:alertDialog;settle;shot:$d-signin-code-after-ok-$s.png;key:Ctrl+A;keys:123456;tap:signInVerify;visible:signUpStep;settle;type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;settle;shot:$d-signup-consent-$s.png;tap:signUpConsentBox;settle;shot:$d-signup-consent-ticked-$s.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look signin_shots "$flavour"
  stop_backend
done
