# Favourite places on the live map (zelvi and pell: orvel's home card keeps no places), in every
# look: the favourite card of a searched place, then the place as a chip on the home card and in
# the search sheet, the saved place's card opened again for editing and after its deletion, then
# its nickname typed anew after each of two clears (one by Tab and Space, one by a click); and
# with the backend refusing the favourites, the home card after a failed read and the card after
# a failed save: out/screenshots/favourites/<flavour>-<screen>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots.

favourites_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/favourites/$1"
  # A new test number for each session: its account has no favourites yet.
  favourites_number=$((favourites_number + 1))
  local number
  number=+6149157$(printf '%04d' $((4000 + favourites_number)))
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");signin:$number;settle;\
tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:searchRow0;key:Down;\
key:Return;\
visible:searchResultCardBody;settle;tap:placeFavouriteButton;visible:editFavouriteSave;settle;\
shot:$p-place-card-$s.png;tap:editFavouriteSave;hidden:editFavouriteCard;settle;key:Escape;\
hidden:searchResultCardBody;\
visible:favouritePlacesStrip;settle;shot:$p-home-chips-$s.png;tap:searchBar;visible:favouritesStrip;settle;\
shot:$p-search-chips-$s.png;key:Escape;hidden:favouritesStrip;\
tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:searchRow0;key:Down;\
key:Return;\
visible:searchResultCardBody;settle;tap:placeFavouriteButton;visible:editFavouriteDelete;settle;\
shot:$p-edit-$s.png;\
tap:editFavouriteDelete;hidden:editFavouriteCard;settle;shot:$p-deleted-$s.png;\
tap:placeFavouriteButton;visible:editFavouriteSave;\
reveal:favouriteType_other;tap:favouriteType_other;visible:nicknameField;settle;\
type:nicknameField:Gym;key:Tab;key:Space;keys:Pool;value:nicknameField:text:Pool;\
tap:nicknameClear;keys:Hall;value:nicknameField:text:Hall;settle;shot:$p-nickname-retyped-$s.png;quit"
}

# The backend refuses every favourites request of the session: the reads at sign-in (a new
# account reads them again once its profile is written), and the read the refused save starts,
# so the card keeps its refusal line (a read that succeeded would take it away).
favourites_failures() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/favourites/$1"
  favourites_number=$((favourites_number + 1))
  local number
  number=+6149157$(printf '%04d' $((4000 + favourites_number)))
  arm_fault /api/user/favourites status=503 1000
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");signin:$number;\
visible:favouritesProblem;settle;shot:$p-read-failed-$s.png;\
tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Hall;visible:searchRow0;key:Down;\
key:Return;\
visible:searchResultCardBody;settle;tap:placeFavouriteButton;visible:editFavouriteSave;tap:editFavouriteSave;\
visible:editFavouriteRefusal;settle;shot:$p-save-failed-$s.png;quit"
  clear_faults
}

favourites_number=0
for flavour in "${flavours[@]}"; do
  [ "$flavour" = orvel ] && continue
  start_backend "$flavour"
  each_look favourites_look "$flavour"
  each_look favourites_failures "$flavour"
  stop_backend
done
