#!/bin/sh
# Checks the rules of the source tree's structure and names every file that
# breaks one:
#  - only Ondavia/mainwindow/ and Ondavia/main.cpp include the window's class
#    (vantrelo.h); everything else reaches the window through MainWindowApi;
#  - the folders of Ondavia/ are layers, in the order of Ondavia/layers.txt
#    (bottom first): no file includes a header (or names one as a form's
#    custom widget) of a folder above its own, and no two folders include
#    each other; an include is followed however it is spelled ("dir/x.h",
#    <dir/x.h>, "../dir/x.h"), from sources, headers, .hpp and .inl files;
#  - nothing calls or connects a method by its name as a string:
#    invokeMethod (qualified or not) with anything but a member pointer or a
#    lambda, Q_ARG, a method looked up by its name (indexOfMethod and its
#    kin, QMetaMethod::invoke), a method held as a QMetaMethod value or
#    taken by its index, SIGNAL()/SLOT(), connect, disconnect or
#    QTimer::singleShot with a member named by a string, connectSlotsByName,
#    an on_<object>_<signal> slot of a class whose form it sets up (setupUi
#    connects those by their names), a form's <connections>,
#    connectToWindow, invokeOnPanel.
#
# Usage: check-layers.sh [ROOT]   (ROOT: the source tree, default this one)
# Exits 1 when a file breaks a rule, 0 when none does.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if [ ! -d "$root" ]; then
    echo "check-layers: no folder $root" >&2
    exit 2
fi
cd "$root"
dirs="Ondavia QtExtLib bassqt platform MiniVideoPlayerOD OndaviaBrowser"

found=$(mktemp)
trap 'rm -f "$found"' EXIT
status=0

# The window's class.
for dir in $dirs; do
    [ -d "$dir" ] || continue
    find "$dir" -type f -exec grep -lE \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?vantrelo\.h[">]' {} + >>"$found" || :
done
while IFS= read -r file; do
    case $file in
    Ondavia/mainwindow/* | Ondavia/main.cpp) ;;
    *)
        echo "check-layers: $file includes vantrelo.h; outside Ondavia/mainwindow/ use MainWindowApi" >&2
        status=1
        ;;
    esac
done <"$found"

# The layers of Ondavia/.
if [ -d Ondavia ]; then
    if [ ! -f Ondavia/layers.txt ]; then
        echo "check-layers: Ondavia/layers.txt is missing: the folders' order is written there" >&2
        exit 2
    fi
    find Ondavia -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \
        -o -name '*.ui' \) | sort |
        perl -e '
            my %rank; my $n = 0;
            open(my $lf, "<", "Ondavia/layers.txt") or die;
            while (<$lf>) { next if /^\s*(#|$)/; my ($d) = split; $rank{$d} = $n++; }
            # A path with its "." and ".." taken out; undef when it climbs
            # out of the tree.
            sub clean {
                my @out;
                for my $part (split m{/+}, shift) {
                    next if $part eq "." || $part eq "";
                    if ($part eq "..") { return undef unless @out; pop @out; next; }
                    push @out, $part;
                }
                return join("/", @out);
            }
            my (%pair, $bad);
            while (my $file = <STDIN>) {
                chomp $file;
                my ($from) = $file =~ m{^Ondavia/([^/]+)/};
                if (!exists $rank{$from}) {
                    print STDERR "check-layers: $file is in Ondavia/$from/, which Ondavia/layers.txt does not list\n";
                    $bad = 1; next;
                }
                (my $here = $file) =~ s{/[^/]*$}{};
                open(my $fh, "<", $file) or next;
                local $/; my $text = <$fh>; close $fh;
                # Each include with the places a compiler looks for it: a
                # quoted name beside the file first, then (as an angled one)
                # from Ondavia/, where the build looks for headers.
                my @heads;
                while ($text =~ /^\s*#\s*include\s*([<"])([^">]+)[">]/mg) {
                    push @heads, [$2, $1 eq "\"" ? ("$here/$2", "Ondavia/$2") : ("Ondavia/$2")];
                }
                if ($file =~ /\.ui$/) {
                    push @heads, [$_, "$here/$_", "Ondavia/$_"] for $text =~ m{<(?:header|include)\b[^>]*>([^<]+)</(?:header|include)>}g;
                }
                for my $head (@heads) {
                    my ($inc, @where) = @$head;
                    my ($path) = grep { defined && -f } map { clean($_) } @where;
                    next unless defined $path;
                    my ($to) = $path =~ m{^Ondavia/([^/]+)/};
                    next unless defined $to && $to ne $from;
                    $pair{"$from $to"} = 1;
                    if (!exists $rank{$to}) {
                        print STDERR "check-layers: $file includes $inc of Ondavia/$to/, which Ondavia/layers.txt does not list\n";
                        $bad = 1;
                    } elsif ($rank{$to} > $rank{$from}) {
                        print STDERR "check-layers: $file includes $inc: $to/ is above $from/ in Ondavia/layers.txt\n";
                        $bad = 1;
                    }
                }
            }
            for my $p (sort keys %pair) {
                my ($a, $b) = split / /, $p;
                if ($a lt $b && $pair{"$b $a"}) {
                    print STDERR "check-layers: Ondavia/$a/ and Ondavia/$b/ include each other\n";
                    $bad = 1;
                }
            }
            exit($bad ? 1 : 0);
        ' || status=1
fi

# Calls by name.
for dir in $dirs; do
    [ -d "$dir" ] || continue
    find "$dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.ui' \) -print
done | sort | perl -e '
    my $bad;
    sub report { my ($file, $line, $what) = @_; print STDERR "check-layers: $file:$line $what\n"; $bad = 1; }
    sub lineat { my ($text, $pos) = @_; return 1 + (substr($text, 0, $pos) =~ tr/\n//); }
    # The arguments of the call whose "(" ends just before pos, split at
    # the commas outside brackets, each with its text.
    sub arguments {
        my ($text, $pos) = @_;
        my ($depth, $start, @args) = (0, $pos);
        while ($pos < length $text) {
            my $c = substr($text, $pos, 1);
            if ($c eq "\"" || $c eq "\x27") {
                my $end = $pos + 1;
                $end++ while $end < length $text && substr($text, $end, 1) ne $c
                    && (substr($text, $end, 1) ne "\\" || $end++);
                $pos = $end + 1; next;
            }
            if ($c =~ /[([{]/) { $depth++; }
            elsif ($c =~ /[)\]}]/) {
                if ($depth == 0) { push @args, substr($text, $start, $pos - $start) if $pos > $start || @args; last; }
                $depth--;
            } elsif ($c eq "," && $depth == 0) { push @args, substr($text, $start, $pos - $start); $start = $pos + 1; }
            elsif ($c eq ";" && $depth == 0) { last; }
            $pos++;
        }
        s/^\s+|\s+$//g for @args;
        return @args;
    }
    # The class a position belongs to: the one of the member defined last
    # before it (X::f at the start of a line), else the class declared last.
    sub classat {
        my ($text, $pos) = @_;
        my $before = substr($text, 0, $pos);
        my ($class, $at) = (undef, -1);
        while ($before =~ /^(?:[A-Za-z_][^\n;{}]*?)?\b(\w+)::~?\w+\s*\(/mg) { ($class, $at) = ($1, $-[0]); }
        while ($before =~ /\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{/g) {
            ($class, $at) = ($1, $-[0]) if $-[0] > $at;
        }
        return $class;
    }
    my (%formclass, @slots);
    while (my $file = <STDIN>) {
        chomp $file;
        open(my $fh, "<", $file) or next;
        local $/; my $text = <$fh>; close $fh;
        if ($file =~ /\.ui$/) {
            # uic connects what a form lists by the names it gives.
            report($file, lineat($text, $-[0]), "connects by name in the form (<connections>): connect in code")
                while $text =~ /<connections\s*>/g;
            next;
        }
        # Comments and strings say nothing about calls: drop them first,
        # keeping the lines so the numbers stay right.
        my $code = $text;
        $code =~ s{"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/}{ my $c = $&; $c =~ /^"/ ? $c : do { $c =~ s/[^\n]//g; $c } }gse;
        # The forms other than invokeMethod are looked for outside strings.
        (my $bare = $code) =~ s/"(?:[^"\\\n]|\\.)*"/""/g;
        my @forms = (
            # The functor forms (a member pointer, a lambda) are checked by
            # the compiler; anything else names the method.
            [qr/\binvokeMethod\s*\(\s*(?:[^,;()]|\((?:[^()]|\([^()]*\))*\))*,\s*(?![&\[\s])/, "calls a method by its name with invokeMethod"],
            [qr/\bQ_(?:RETURN_)?ARG\s*\(/, "passes arguments to a call by name (Q_ARG)"],
            [qr/\bindexOf(?:Method|Slot|Signal)\s*\(/, "looks a method up by its name (indexOfMethod/indexOfSlot/indexOfSignal)"],
            [qr/\bmethod\s*\([^()]*\)\s*\.\s*invoke\s*\(/, "calls a method found by its name (QMetaMethod::invoke)"],
            [qr/\bQMetaMethod\b(?!\s*::\s*fromSignal\s*\(\s*&)|\b(?:metaObject\s*\(\s*\)|staticMetaObject)\s*(?:->|\.)\s*method\s*\(|\bQMetaObject\s*::\s*(?:connect|disconnect)\s*\(/,
             "holds a method as a run-time value (QMetaMethod, a method index): use a member pointer"],
            [qr/\b(?:SIGNAL|SLOT)\s*\(/, "names a signal or slot as a string (SIGNAL/SLOT)"],
            [qr/\bconnectSlotsByName\s*\(/, "connects slots by their names (connectSlotsByName)"],
            [qr/\bconnectToWindow\s*\(/, "connects to the window by name (connectToWindow)"],
            [qr/\binvokeOnPanel\s*\(/, "calls a panel by name (invokeOnPanel)"],
        );
        for my $f (@forms) {
            my ($rx, $what) = @$f;
            my $in = $what =~ /^calls a method by its name/ ? $code : $bare;
            report($file, lineat($in, $-[0]), $what) while $in =~ /$rx/g;
        }
        # connect, disconnect and singleShot take a member as a string (a
        # literal, or bytes made from text) as well as a member pointer.
        while ($code =~ /\b(connect|disconnect|singleShot)\s*\(/g) {
            my ($call, $at, $end) = ($1, $-[0], $+[0]);
            for my $arg (arguments($code, $end)) {
                next unless $arg =~ /^(?:u8|L|u|U)?"/
                    || $arg =~ /^(?:qPrintable|qUtf8Printable|QByteArray(?:Literal)?)\s*\(/
                    || $arg =~ /\.\s*(?:constData|toLatin1|toUtf8|toLocal8Bit|methodSignature)\s*\(\s*\)$/;
                report($file, lineat($code, $at), "names a member as a string in $call: use a member pointer or a lambda");
                last;
            }
        }
        # The slots setupUi would connect by their names, and the classes
        # that call it.
        while ($bare =~ /\bsetupUi\s*\(/g) {
            my $class = classat($bare, $-[0]);
            $formclass{$class} = 1 if defined $class;
        }
        while ($bare =~ /\b(?:(\w+)\s*::\s*)?(on_\w+?_\w+)\s*\(/g) {
            push @slots, [$file, lineat($bare, $-[0]), $1 // classat($bare, $-[0]), $2];
        }
    }
    for my $slot (@slots) {
        my ($file, $line, $class, $name) = @$slot;
        report($file, $line, "has $name in $class, whose form connects it by its name (setupUi): rename it and connect it in code")
            if defined $class && $formclass{$class};
    }
    exit($bad ? 1 : 0);
' || status=1

[ "$status" -ne 0 ] || echo "check-layers: the layers hold and nothing is called by its name"
exit "$status"
