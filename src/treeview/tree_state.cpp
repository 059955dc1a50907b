// A tree view's state: its selection as the selection feedback writes it,
// and its rows and selected row as commands.
#include "treeview/treeview_internal.h"
#include "widgets/state.h"

void ask_tree_selection(GObject *obj, FILE *out)
{
    feedback_link link = {.out = out, .tag = "clicked"};
    send_tree_selection(GTK_TREE_SELECTION(obj), &link);
}

void ask_tree_view(GObject *obj, FILE *out)
{
    ask_tree_selection(G_OBJECT(gtk_tree_view_get_selection(GTK_TREE_VIEW(obj))), out);
}

namespace {

// The first selected row, where a cursor set on it selects it again.
void first_selected(GtkTreeModel *, GtkTreePath *path, GtkTreeIter *, gpointer data)
{
    auto *first = static_cast<GtkTreePath **>(data);
    if (*first == nullptr)
        *first = gtk_tree_path_copy(path);
}

}  // namespace

// The lines of the view's own "save", after emptying the store, so that
// rows added since are gone too; then the cursor on the selected row (of
// several selected rows, the first).
void save_tree_view(GObject *obj, const char *id, FILE *out)
{
    GtkTreeView *view = GTK_TREE_VIEW(obj);
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    if (model == nullptr || !is_editable_store(model))
        return;
    write_command(out, id, "clear", {});
    cell_link rows = {.out = out, .view = obj, .model = model};
    gtk_tree_model_foreach(model, save_tree_row, &rows);
    GtkTreePath *first = nullptr;
    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    gtk_tree_selection_selected_foreach(selection, first_selected, &first);
    if (first == nullptr)
        return;
    g_autofree gchar *path = gtk_tree_path_to_string(first);
    gtk_tree_path_free(first);
    write_command(out, id, "set_cursor", {path});
}
