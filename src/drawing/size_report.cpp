// A drawing area's size, written once a client asks for it, so that the
// client can scale its drawing to the area.
#include "drawing/drawing.h"
#include "feedback/feedback.h"

#include <string>

namespace {

// Lives as long as the drawing area, like its draw list.
struct size_report {
    FILE *out;
    bool on;
    int width = -1, height = -1;  // the size last written
};

void send_size(GtkWidget *area, size_report *report)
{
    report->width = gtk_widget_get_allocated_width(area);
    report->height = gtk_widget_get_allocated_height(area);
    std::string size = std::to_string(report->width) + " " + std::to_string(report->height);
    send_feedback(report->out, G_OBJECT(area), "size", size.c_str());
}

// The toolkit allocates again for many reasons; only a new size is news.
void send_changed_size(GtkWidget *area, GdkRectangle *allocation, size_report *report)
{
    if (report->on && (allocation->width != report->width || allocation->height != report->height))
        send_size(area, report);
}

size_report *report_of(GtkWidget *area, FILE *out)
{
    auto *report = static_cast<size_report *>(g_object_get_data(G_OBJECT(area), "size_report"));
    if (report != nullptr)
        return report;
    report = lasting_record(size_report{.out = out, .on = false});
    g_object_set_data_full(G_OBJECT(area), "size_report", report, free);
    connect_recorded(area, "size-allocate", G_CALLBACK(send_changed_size), report);
    return report;
}

}  // namespace

// An area not yet laid out has no size to tell: its first allocation writes it.
bool report_size(command_data *cmd)
{
    unsigned on;
    if (!scan_truth(cmd->data, &on))
        return false;
    GtkWidget *area = GTK_WIDGET(cmd->obj);
    size_report *report = report_of(area, cmd->info->out);
    report->on = on;
    if (on && gtk_widget_get_realized(area))
        send_size(area, report);
    else
        report->width = report->height = -1;
    return true;
}
