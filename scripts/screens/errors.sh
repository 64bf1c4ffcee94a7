# What a traveller meets when things go wrong or need care, on the live map in orvel: a refused
# sign-in code with its alert and the field after Ok, the create-account step with its consent, a
# search that finds nothing, the search's results shown on the map, the time sheet's hour stepped
# past midnight into the next day and the planner's answer then, a trip framed on the map, and the
# planner's error when journeys cannot be fetched. Each look (light and dark, 1x and 2x, 1280x800
# and 430x900). Sourced by scripts/screenshots.
errors_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 s=$4 d="$out/errors"
  # A new test number for each session, so the sign-in goes on to the create-account step.
  local number; number=04915703$(printf '%02d' "$errors_session")
  errors_session=$((errors_session + 1))
  local signin="screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:welcomeSignIn;visible:signInPhoneStep;settle;type:signInPhoneField:$number;tap:signInContinue;visible:signInCodeStep;settle;type:signInCodeField:111111;tap:signInVerify;alert;settle;shot:$d/signin-code-refused-$s.png;tap:alertButton0;settle;keys:9;settle;shot:$d/signin-code-after-ok-$s.png;tap:signInReEnterMobile;visible:signInContinue;settle;tap:signInContinue;visible:signInCodeStep;settle;keys:123456;tap:signInVerify;visible:signUpStep;settle;type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;settle;shot:$d/signup-consent-$s.png;tap:signUpConsentBox;settle;shot:$d/signup-consent-ticked-$s.png;tap:signUpCreate;screen:map;settle"
  local search="tap:searchBar;visible:searchDestinationBar;settle;type:searchDestinationBar:Qxzqv;visible:searchErrorText;settle;shot:$d/search-no-results-$s.png;key:Escape;visible:dashboardCard;settle;tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:viewOnMapButton;settle;tap:viewOnMapButton;settle;wait:2500;shot:$d/search-view-on-map-$s.png;key:Escape;settle"
  local toPlanner="tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Kestrel;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;tap:placeRouteButton"
  local ups; ups=$(printf 'key:Up;%.0s' $(seq 24))
  local planner="$toPlanner;visible:journeyRow_0;settle;tap:timeRow;visible:timeSheet;settle;tap:arriveBySegment;tap:hourBox;${ups}settle;shot:$d/time-sheet-past-midnight-$s.png;tap:doneButton;hidden:timeSheet;visible:journeyRow_0;settle;shot:$d/planner-arrive-by-tomorrow-$s.png;tap:journeyRow_0;visible:tripHeader;routes:1;settle;wait:2500;shot:$d/trip-framed-$s.png"
  # Once the trip is shot, journey requests fail: the planner's next search shows its error.
  local framed="$d/trip-framed-$s.png" armed="$work/errors-armed-$s"
  rm -f "$framed" "$armed"
  ( while [ ! -e "$framed" ]; do sleep 0.2; done
    curl -s -X POST "$tools/test/faults" -d '{"pathPrefix":"/api/journeys","fault":"status=503","count":40}' >/dev/null
    : >"$armed" ) &
  local arming=$!
  live_drive orvel "$size" "$scale" "appearance:$look;$signin;$search;$planner;gate:$armed;key:Escape;visible:journeyRow_0;settle;tap:pill_walk;visible:errorView;settle;shot:$d/planner-error-$s.png;quit"
  kill $arming 2>/dev/null || true
  curl -s -X DELETE "$tools/test/faults" >/dev/null
}
errors_session=0
start_backend orvel
each_look errors_shots
stop_backend
