// Widgets that hold a value: switches, toggle, check and radio buttons, spin
// buttons, scales, progress bars, spinners and calendars.
#include "widgets/families.h"

namespace {

// Each class's actions, in the order they are tried.
bool scale_show_fill_level(command_data *cmd);
bool scale_hide_fill_level(command_data *cmd);
bool progress_set_text(command_data *cmd);
bool calendar_select_date(command_data *cmd);
bool calendar_mark_day(command_data *cmd);

constexpr action_row switch_actions[] = {
    {.action = "set_active", .run = setter<gtk_switch_set_active, scan_truth>, .form = "0|1"},
};

constexpr action_row toggle_button_actions[] = {
    {.action = "set_label", .run = setter<gtk_button_set_label, read_text>, .form = "TEXT"},
    {.action = "set_active",
     .run = setter<gtk_toggle_button_set_active, scan_truth>, .form = "0|1"},
};

constexpr action_row spin_button_actions[] = {
    {.action = "set_text", .run = setter<gtk_spin_button_set_value, read_number>, .form = "NUMBER"},
    {.action = "set_range",
     .run = setter<gtk_spin_button_set_range, read_range>, .form = "MIN MAX"},
    {.action = "set_increments",
     .run = setter<gtk_spin_button_set_increments, read_two_numbers>, .form = "STEP PAGE"},
};

constexpr action_row scale_actions[] = {
    {.action = "set_value", .run = setter<gtk_range_set_value, read_number>, .form = "NUMBER"},
    {.action = "set_fill_level", .run = scale_show_fill_level, .form = "LEVEL"},
    {.action = "set_fill_level", .run = scale_hide_fill_level, .form = ""},
    {.action = "set_range", .run = setter<gtk_range_set_range, read_range>, .form = "MIN MAX"},
    {.action = "set_increments",
     .run = setter<gtk_range_set_increments, read_two_numbers>, .form = "STEP PAGE"},
};

constexpr action_row progress_bar_actions[] = {
    {.action = "set_text", .run = progress_set_text, .form = "[TEXT]"},
    {.action = "set_fraction",
     .run = setter<gtk_progress_bar_set_fraction, read_number>, .form = "FRACTION"},
};

constexpr action_row spinner_actions[] = {
    {.action = "start", .run = setter<gtk_spinner_start, is_blank>, .form = ""},
    {.action = "stop", .run = setter<gtk_spinner_stop, is_blank>, .form = ""},
};

constexpr action_row calendar_actions[] = {
    {.action = "select_date", .run = calendar_select_date, .form = "YEAR-MONTH-DAY"},
    {.action = "mark_day", .run = calendar_mark_day, .form = "DAY (1 to 31)"},
    {.action = "clear_marks", .run = setter<gtk_calendar_clear_marks, is_blank>, .form = ""},
};

bool scale_show_fill_level(command_data *cmd)
{
    double level;
    if (!scan_finite(cmd->data, "%lf %c", &level))
        return false;
    gtk_range_set_fill_level(GTK_RANGE(cmd->obj), level);
    gtk_range_set_show_fill_level(GTK_RANGE(cmd->obj), TRUE);
    return true;
}

// The stored level stays, so that the next level shown starts from it.
bool scale_hide_fill_level(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_range_set_show_fill_level(GTK_RANGE(cmd->obj), FALSE);
    return true;
}

// Empty data means no text, so that the bar shows its percentage instead.
bool progress_set_text(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    const char *text = cmd->data[0] == '\0' ? nullptr : cmd->data;
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(cmd->obj), text);
    return true;
}

bool is_leap_year(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Month counted from 1.
int days_in_month(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// The toolkit redraws the selected day before it selects the new one, at
// the old day's place in the new month, which a day 31 does not have in
// February. Such a day is let go of first, without a line: the line comes
// with the new day.
void let_go_of_missing_day(GtkCalendar *calendar, int year, int month)
{
    unsigned day;
    gtk_calendar_get_date(calendar, nullptr, nullptr, &day);
    if (static_cast<int>(day) <= days_in_month(year, month))
        return;
    g_object_set_data(G_OBJECT(calendar), "unchanged", GINT_TO_POINTER(1));
    gtk_calendar_select_day(calendar, 0);
    g_object_set_data(G_OBJECT(calendar), "unchanged", nullptr);
}

// The month counts from 1 here, as in the calendar's own date feedback, so
// a date it sent can be sent back. A day the month does not have is refused
// before anything moves: the toolkit would switch the month and then refuse
// the day, leaving the calendar on a date that does not exist.
bool calendar_select_date(command_data *cmd)
{
    int year, month, day;
    if (!scan_exact(cmd->data, "%d-%d-%d %c", &year, &month, &day))
        return false;
    // The calendar keeps no year before 0, and would report one as a huge number.
    if (year < 0)
        return refuse_because("there is no year %d", year);
    if (month < 1 || month > 12)
        return refuse_because("there is no month %d", month);
    if (day < 1 || day > days_in_month(year, month))
        return refuse_because("%d-%02d has no day %d", year, month, day);
    GtkCalendar *calendar = GTK_CALENDAR(cmd->obj);
    let_go_of_missing_day(calendar, year, month);
    gtk_calendar_select_month(calendar, month - 1, year);
    gtk_calendar_select_day(calendar, day);
    return true;
}

// The toolkit redraws a mark at the day's place in the month shown, and a
// day the month lacks has no place there.
bool day_in_shown_month(GtkCalendar *calendar, int day)
{
    unsigned year, month;
    gtk_calendar_get_date(calendar, &year, &month, nullptr);
    int shown = static_cast<int>(month) + 1;
    if (day > days_in_month(static_cast<int>(year), shown))
        return refuse_because("the month shown, %u-%02d, has no day %d", year, shown, day);
    return true;
}

bool calendar_mark_day(command_data *cmd)
{
    int day;
    if (!scan_exact(cmd->data, "%d %c", &day))
        return false;
    if (day < 1 || day > 31)
        return refuse_because("no month has a day %d", day);
    if (!day_in_shown_month(GTK_CALENDAR(cmd->obj), day))
        return false;
    gtk_calendar_mark_day(GTK_CALENDAR(cmd->obj), day);
    return true;
}

// What a person changes in a spin button, a scale or a calendar is
// written on "force" too.
void force_spin_value(GtkWidget *w, feedback_link *link)
{
    send_spin_value(GTK_SPIN_BUTTON(w), link);
}

void force_range_value(GtkWidget *w, feedback_link *link)
{
    send_range_value(GTK_RANGE(w), link);
}

void force_calendar_date(GtkWidget *w, feedback_link *link)
{
    send_calendar_date(GTK_CALENDAR(w), link);
}

const class_row classes[] = {
    {.type = gtk_switch_get_type, .actions = switch_actions,
     .links = {{"notify::active", G_CALLBACK(send_switch_state), ""}},
     .ask = ask_switch, .save = save_switch},
    {.type = gtk_toggle_button_get_type, .actions = toggle_button_actions,
     .links = {{"toggled", G_CALLBACK(send_toggle_state), ""}},
     .ask = ask_toggle_button, .save = save_toggle_button},
    {.type = gtk_radio_button_get_type, .actions = toggle_button_actions,
     .links = {{"toggled", G_CALLBACK(send_toggle_state), ""}},
     .ask = ask_toggle_button, .save = save_toggle_button},
    {.type = gtk_check_button_get_type, .actions = toggle_button_actions,
     .links = {{"toggled", G_CALLBACK(send_toggle_state), ""}},
     .ask = ask_toggle_button, .save = save_toggle_button},
    // A spin button is an entry too: its own "force" comes first.
    {.type = gtk_spin_button_get_type, .actions = spin_button_actions,
     .links = {{"value_changed", G_CALLBACK(send_spin_value), "text"}},
     .force_tag = "text", .force = force_spin_value,
     .ask = ask_spin_button, .save = save_spin_button},
    {.type = gtk_scale_get_type, .actions = scale_actions,
     .links = {{"value-changed", G_CALLBACK(send_range_value), "value"}},
     .force_tag = "value", .force = force_range_value, .ask = ask_scale, .save = save_scale},
    {.type = gtk_progress_bar_get_type, .actions = progress_bar_actions,
     .ask = ask_progress_bar, .save = save_progress_bar},
    {.type = gtk_spinner_get_type, .actions = spinner_actions,
     .ask = ask_spinner, .save = save_spinner},
    {.type = gtk_calendar_get_type, .actions = calendar_actions,
     .links = {{"day-selected-double-click", G_CALLBACK(send_calendar_date), "doubleclicked"},
               {"day-selected", G_CALLBACK(send_calendar_date), "clicked"}},
     .force_tag = "clicked", .force = force_calendar_date,
     .ask = ask_calendar, .save = save_calendar},
};

}  // namespace

const std::span<const class_row> value_widget_classes = classes;
const std::span<const action_row> scale_commands = scale_actions;
