// wirepanel's short options in getopt's notation ("+": stop at the first
// argument that is not an option). wirepanel-web reads the same string to
// hand these on with their arguments, so an option added here cannot be
// forgotten there.
#pragma once

inline constexpr char wirepanel_option_letters[] = "+bGhe:i:l:o:O:qu:V";
