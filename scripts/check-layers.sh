#!/bin/sh
# Checks the rules of the source tree's structure and names every file that
# breaks one:
#  - only Ondavia/mainwindow/ and Ondavia/main.cpp include the window's class
#    (vantrelo.h); everything else reaches the window through MainWindowApi;
#  - the folders of Ondavia/ are layers, in the order of Ondavia/layers.txt
#    (bottom first): no file includes a header (or names one as a form's
#    custom widget) of a folder above its own, and no two folders include
#    each other;
#  - nothing calls or connects a method by its name as a string:
#    QMetaObject::invokeMethod with anything but a member pointer or a
#    lambda, Q_ARG, a method looked up by its name (indexOfMethod and its
#    kin, QMetaMethod::invoke), SIGNAL()/SLOT(), connectToWindow,
#    invokeOnPanel.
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
    find Ondavia -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) | sort |
        perl -e '
            my %rank; my $n = 0;
            open(my $lf, "<", "Ondavia/layers.txt") or die;
            while (<$lf>) { next if /^\s*(#|$)/; my ($d) = split; $rank{$d} = $n++; }
            my (%pair, $bad);
            while (my $file = <STDIN>) {
                chomp $file;
                my ($from) = $file =~ m{^Ondavia/([^/]+)/};
                if (!exists $rank{$from}) {
                    print STDERR "check-layers: $file is in Ondavia/$from/, which Ondavia/layers.txt does not list\n";
                    $bad = 1; next;
                }
                open(my $fh, "<", $file) or next;
                local $/; my $text = <$fh>; close $fh;
                my @heads = $text =~ /^\s*#\s*include\s*"([^"]+)"/mg;
                push @heads, $text =~ m{<header>([^<]+)</header>}g if $file =~ /\.ui$/;
                for my $inc (@heads) {
                    my ($to) = $inc =~ m{^([^/]+)/[^/]+$};
                    next unless defined $to && $to ne $from && -f "Ondavia/$inc";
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
    find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print
done | sort | perl -e '
    my $bad;
    while (my $file = <STDIN>) {
        chomp $file;
        open(my $fh, "<", $file) or next;
        local $/; my $text = <$fh>; close $fh;
        # Comments and strings say nothing about calls: drop them first,
        # keeping the lines so the numbers stay right.
        my $code = $text;
        $code =~ s{"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/}{ my $c = $&; $c =~ /^"/ ? $c : do { $c =~ s/[^\n]//g; $c } }gse;
        # The forms other than invokeMethod are looked for outside strings.
        (my $bare = $code) =~ s/"(?:[^"\\\n]|\\.)*"/""/g;
        my @forms = (
            # The functor forms (a member pointer, a lambda) are checked by
            # the compiler; anything else names the method.
            [qr/\bQMetaObject::invokeMethod\s*\(\s*(?:[^,;()]|\((?:[^()]|\([^()]*\))*\))*,\s*(?![&\[\s])/, "calls a method by its name with QMetaObject::invokeMethod"],
            [qr/\bQ_(?:RETURN_)?ARG\s*\(/, "passes arguments to a call by name (Q_ARG)"],
            [qr/\bindexOf(?:Method|Slot|Signal)\s*\(/, "looks a method up by its name (indexOfMethod/indexOfSlot/indexOfSignal)"],
            [qr/\bmethod\s*\([^()]*\)\s*\.\s*invoke\s*\(/, "calls a method found by its name (QMetaMethod::invoke)"],
            [qr/\b(?:SIGNAL|SLOT)\s*\(/, "names a signal or slot as a string (SIGNAL/SLOT)"],
            [qr/\bconnectToWindow\s*\(/, "connects to the window by name (connectToWindow)"],
            [qr/\binvokeOnPanel\s*\(/, "calls a panel by name (invokeOnPanel)"],
        );
        for my $f (@forms) {
            my ($rx, $what) = @$f;
            my $in = $what =~ /^calls a method by its name/ ? $code : $bare;
            while ($in =~ /$rx/g) {
                my $line = 1 + (substr($in, 0, $-[0]) =~ tr/\n//);
                print STDERR "check-layers: $file:$line $what\n";
                $bad = 1;
            }
        }
    }
    exit($bad ? 1 : 0);
' || status=1

[ "$status" -ne 0 ] || echo "check-layers: the layers hold and nothing is called by its name"
exit "$status"
