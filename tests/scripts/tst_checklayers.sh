#!/bin/sh
# scripts/check-layers.sh: passes on this tree; on a made-up tree it names
# every file outside the main window that includes vantrelo.h, however the
# include is spelled, every include from a lower folder of Ondavia/ to a
# higher one (quoted, angled or through ../, from any kind of source),
# every pair of folders that include each other, every call or connection
# of a method by its name (a form's slot uic connects by name among them),
# and none of the files that keep the rules or only mention what they
# forbid.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-layers.sh"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! out=$(sh "$check" 2>&1); then
    fail "the source tree breaks the rule: $out"
fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "$2" >"$tree/$1"
}
put Ondavia/layers.txt '# bottom first
core        the seam
presets     records
panels      panels
mainwindow  the window'
put Ondavia/core/seam.h '#pragma once'
put Ondavia/presets/preset.h '#include "core/seam.h"'
put Ondavia/panels/list.h '#include "presets/preset.h"'
put Ondavia/mainwindow/window.h '#include "panels/list.h"'
# Files that break the rule, one per folder the rule covers.
put Ondavia/panels/bad.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/presets/bad.h '  #  include "vantrelo.h"'
put QtExtLib/bad.cpp '#include <mainwindow/vantrelo.h>'
put bassqt/bad.cpp '#include "../Ondavia/mainwindow/vantrelo.h"'
put platform/audio/bad.cpp '#include "mainwindow/vantrelo.h"'
put MiniVideoPlayerOD/bad.cpp '#include "mainwindow/vantrelo.h"'
put OndaviaBrowser/bad.cpp '#include "mainwindow/vantrelo.h"'
# An include from a lower folder to a higher one, in a source and in a form.
put Ondavia/presets/bad_up.cpp '#include "panels/list.h"'
put Ondavia/core/bad_form.ui '<ui><customwidgets><customwidget><header>mainwindow/window.h</header></customwidget></customwidgets></ui>'
# The same, spelled the other ways, and from a .hpp and an .inl file.
put Ondavia/presets/bad_angle.cpp '#include <panels/list.h>'
put Ondavia/presets/bad_dotdot.cpp '#include "../panels/list.h"'
put Ondavia/core/bad_up.hpp '#include "presets/preset.h"'
put Ondavia/core/bad_up.inl '#  include <presets/preset.h>'
# Two folders that include each other (and so one of them upwards), and a
# folder the order does not list.
put Ondavia/panels/bad_pair.cpp '#include "mainwindow/window.h"'
put Ondavia/extra/bad_unlisted.cpp '#include "core/seam.h"'
# Calls by name, in each of the forbidden forms.
put bassqt/bad_invoke.cpp 'void f(QObject *o) { QMetaObject::invokeMethod(o, "refresh", Qt::QueuedConnection); }'
put QtExtLib/core/bad_invoke2.cpp 'void f(QObject *o) {
    QMetaObject::invokeMethod(o,
                              "refresh");
}'
put platform/audio/bad_signal.cpp 'void f(QObject *a, QObject *b) { QObject::connect(a, SIGNAL(done()), b, SLOT(close())); }'
put MiniVideoPlayerOD/bad_window.cpp 'void f(QObject *a) { connectToWindow(a, "sig()", nullptr, "slot()"); }'
put OndaviaBrowser/bad_panel.cpp 'void f(QObject *a) { invokeOnPanel(a, "show()"); }'
put bassqt/bad_invoke.hpp 'inline void f(QObject *o) { QMetaObject::invokeMethod(o, "refresh"); }'
put platform/bad_signal.inl 'inline void f(QObject *a) { QObject::connect(a, SIGNAL(done()), a, SLOT(close())); }'
put MiniVideoPlayerOD/bad_unqualified.cpp 'void f(QObject *o) { invokeMethod(o, "refresh"); }'
put platform/audio/bad_single.cpp 'void f(QObject *o) { QTimer::singleShot(100, o, "1refresh()"); }'
put QtExtLib/bad_connect.cpp 'void f(QObject *a, QObject *b, const QString &name) {
    QObject::connect(a, "2done()", b, "1close()");
    QObject::disconnect(a, nullptr, b, name.toLatin1());
}'
put OndaviaBrowser/bad_metamethod.cpp 'void f(QObject *o) {
    const QMetaMethod m = o->metaObject()->method(4);
}'
put QtExtLib/bad_byname.cpp 'void f(QObject *o) { QMetaObject::connectSlotsByName(o); }'
# A form whose slots uic connects by their names: the slots (declared and
# defined) of the class that sets the form up, and a form with connections.
put MiniVideoPlayerOD/bad_form.h 'class Form : public QWidget
{
    Q_OBJECT
public slots:
    void on_btGo_clicked();
};'
put MiniVideoPlayerOD/bad_form.cpp 'Form::Form(QWidget *parent) : QWidget(parent), ui(new Ui::Form)
{
    ui->setupUi(this);
}

void Form::on_btGo_clicked() {}'
put QtExtLib/core/bad_connections.ui '<ui>
 <connections>
  <connection><sender>buttonBox</sender><signal>accepted()</signal><receiver>Dialog</receiver><slot>accept()</slot></connection>
 </connections>
</ui>'
# Files that may include it, and files that only mention it.
put Ondavia/mainwindow/vantrelo_fine.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/main.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/panels/fine.cpp '// unlike vantrelo.h, this needs only core/mainwindowapi.h
#include "core/mainwindowapi.h"
#include "panels/vantrelo.hpp"
#include "mainwindow/myvantrelo.h"'
put Ondavia/panels/fine_calls.cpp '// SIGNAL(x) in a comment, invokeMethod(o, "x") as well
#include "core/seam.h"
void f(QObject *o) { QMetaObject::invokeMethod(o, [] {}, Qt::QueuedConnection); }
const char *text = "SLOT(";
void g(QObject *o, QPointer<QObject> p) {
    QObject::connect(p.data(), &QObject::destroyed, o, [] { qDebug("done()"); });
    QTimer::singleShot(0, o, [o] { o->setObjectName("x"); });
    bool any = o->isSignalConnected(QMetaMethod::fromSignal(&QObject::destroyed));
}'
# An on_x_y member of a class without a form, and a form without connections.
put MiniVideoPlayerOD/fine_slots.h 'class Link : public QObject
{
    Q_OBJECT
public:
    void on_link_hovered();
};'
put QtExtLib/core/fine_form.ui '<ui>
 <connections/>
</ui>'
put tests/Ondavia/fine.cpp '#include "mainwindow/vantrelo.h"
void f(QObject *o) { QMetaObject::invokeMethod(o, "refresh"); }'
put bench/fine.cpp '#include "mainwindow/vantrelo.h"'

status=0
out=$(sh "$check" "$tree" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "a tree with bad files: exit $status, expected 1"
for file in Ondavia/panels/bad.cpp Ondavia/presets/bad.h QtExtLib/bad.cpp bassqt/bad.cpp \
    platform/audio/bad.cpp MiniVideoPlayerOD/bad.cpp OndaviaBrowser/bad.cpp \
    Ondavia/presets/bad_up.cpp Ondavia/core/bad_form.ui Ondavia/panels/bad_pair.cpp \
    Ondavia/extra/bad_unlisted.cpp Ondavia/presets/bad_angle.cpp Ondavia/presets/bad_dotdot.cpp \
    Ondavia/core/bad_up.hpp Ondavia/core/bad_up.inl; do
    printf '%s\n' "$out" | grep -qF "check-layers: $file " || fail "$file not named"
done
printf '%s\n' "$out" | grep -qF "check-layers: Ondavia/mainwindow/ and Ondavia/panels/ include each other" ||
    fail "the mutual pair not named"
for where in bassqt/bad_invoke.cpp:1 QtExtLib/core/bad_invoke2.cpp:2 platform/audio/bad_signal.cpp:1 \
    MiniVideoPlayerOD/bad_window.cpp:1 OndaviaBrowser/bad_panel.cpp:1 bassqt/bad_invoke.hpp:1 \
    platform/bad_signal.inl:1 MiniVideoPlayerOD/bad_unqualified.cpp:1 platform/audio/bad_single.cpp:1 \
    QtExtLib/bad_connect.cpp:2 QtExtLib/bad_connect.cpp:3 OndaviaBrowser/bad_metamethod.cpp:2 \
    QtExtLib/bad_byname.cpp:1 MiniVideoPlayerOD/bad_form.h:5 MiniVideoPlayerOD/bad_form.cpp:6 \
    QtExtLib/core/bad_connections.ui:2; do
    printf '%s\n' "$out" | grep -qF "check-layers: $where " || fail "$where not named"
done
for file in Ondavia/mainwindow/vantrelo_fine.cpp Ondavia/main.cpp Ondavia/panels/fine.cpp \
    Ondavia/panels/fine_calls.cpp Ondavia/presets/preset.h Ondavia/panels/list.h \
    Ondavia/mainwindow/window.h tests/Ondavia/fine.cpp bench/fine.cpp MiniVideoPlayerOD/fine_slots.h \
    QtExtLib/core/fine_form.ui; do
    ! printf '%s\n' "$out" | grep -qF "$file" || fail "$file named"
done

# The same tree without the bad files passes.
find "$tree" -name 'bad*' -exec rm {} +
status=0
out=$(sh "$check" "$tree" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "a tree without bad files: exit $status: $out"

if [ "$failures" -ne 0 ]; then
    echo "tst_checklayers: $failures failed"
    exit 1
fi
echo "tst_checklayers: every check passed"
