// Sorted stores and column headers: when the user re-sorts a store by a
// header click the tree view says so, since row paths follow the store's
// current order; the script sorts the same way, and titles and marks the
// columns of a list it orders itself.
#include "treeview/treeview_internal.h"
#include "widgets/families.h"

#include <cstdlib>

namespace {

// Indexed by GtkSortType.
constexpr const char *order_words[] = {"ascending", "descending"};

bool scan_order(const char *word, GtkSortType *order)
{
    for (int i = 0; i < 2; ++i)
        if (streq(word, order_words[i])) {
            *order = static_cast<GtkSortType>(i);
            return true;
        }
    return false;
}

// The order word alone, blanks around it allowed.
bool scan_order_data(const char *data, GtkSortType *order)
{
    char word[16];
    return scan_exact(data, " %15s %c", word) && scan_order(word, order);
}

// The types the stores know how to compare; any other would only warn.
bool comparable_type(GType type)
{
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_BOOLEAN: case G_TYPE_INT: case G_TYPE_UINT: case G_TYPE_LONG:
    case G_TYPE_ULONG: case G_TYPE_INT64: case G_TYPE_UINT64: case G_TYPE_FLOAT:
    case G_TYPE_DOUBLE: case G_TYPE_STRING:
        return true;
    default:
        return false;
    }
}

// "sorted COLUMN ORDER", the data of the "sort" that sorts the same way;
// no payload once no column sorts the store.
void send_sort_order(GtkTreeSortable *sortable, object_link *view)
{
    int column;
    GtkSortType order;
    if (!gtk_tree_sortable_get_sort_column_id(sortable, &column, &order) || column < 0) {
        send_feedback(view->out, view->obj, "sorted");
        return;
    }
    char number[32];
    snprintf(number, sizeof number, "%d ", column);
    send_feedback(view->out, view->obj, "sorted", number, order_words[order == GTK_SORT_DESCENDING]);
}

GtkTreeViewColumn *column_of(command_data *cmd) { return GTK_TREE_VIEW_COLUMN(cmd->obj); }

bool set_title(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_tree_view_column_set_title(column_of(cmd), cmd->data);
    return true;
}

bool set_sort_indicator(command_data *cmd)
{
    unsigned shown;
    if (!scan_truth(cmd->data, &shown))
        return false;
    gtk_tree_view_column_set_sort_indicator(column_of(cmd), shown);
    return true;
}

bool set_sort_order(command_data *cmd)
{
    GtkSortType order;
    if (!scan_order_data(cmd->data, &order))
        return false;
    gtk_tree_view_column_set_sort_order(column_of(cmd), order);
    return true;
}

constexpr action_row column_actions[] = {
    {.action = "set_title", .run = set_title, .form = "TEXT"},
    {.action = "set_sort_indicator", .run = set_sort_indicator, .form = "0|1"},
    {.action = "set_sort_order", .run = set_sort_order, .form = "ascending|descending"},
};

const class_row classes[] = {
    {.type = gtk_tree_view_column_get_type, .actions = column_actions,
     .wire = wire_tree_view_column},
};

}  // namespace

const std::span<const class_row> tree_column_classes = classes;

bool store_is_sorted(GtkTreeModel *model)
{
    int column;
    return GTK_IS_TREE_SORTABLE(model) &&
           gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &column, nullptr) &&
           column >= 0;
}

bool sort_store(GtkTreeModel *model, const char *column_word, const char *order_word)
{
    GtkSortType order;
    if (column_word == nullptr || column_word[0] == '\0' ||
        strspn(column_word, "0123456789") != strlen(column_word) ||
        !scan_order(order_word, &order))
        return false;
    long column = strtol(column_word, nullptr, 10);
    if (column >= gtk_tree_model_get_n_columns(model))
        return refuse_because("the store has no column %s", column_word);
    if (!comparable_type(gtk_tree_model_get_column_type(model, static_cast<int>(column))))
        return refuse_because("column %ld holds %s, which has no order", column,
                              g_type_name(gtk_tree_model_get_column_type(model, static_cast<int>(column))));
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model), static_cast<int>(column), order);
    return true;
}

// Once for each view of a store, whichever of its columns comes first.
void watch_sorting(GtkWidget *view, GtkTreeModel *model, FILE *out)
{
    if (view == nullptr || !GTK_IS_TREE_SORTABLE(model) || g_object_get_data(G_OBJECT(view), "sorting"))
        return;
    g_object_set_data(G_OBJECT(view), "sorting", model);
    connect_recorded(model, "sort-column-changed", G_CALLBACK(send_sort_order),
                     object_link_new(out, G_OBJECT(view)));
}
