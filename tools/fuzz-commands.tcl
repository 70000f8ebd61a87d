# Command-level fuzz of ruvexutil, ruvexdemoutil, ruvexgl and the pelm
# widget with the arguments a careless or hostile script passes: pointers
# used after delete, pointer strings forged (moved inside a block and used
# past its end, outside every block, with another type's tag), vectors too
# short for a count, offset or size, negative and huge counts, integers
# beyond 32 and 64 bits, NULL, empty lists.  Run through tools/fuzz-commands.
#
# Nothing is hand-listed: the commands are those the packages create, each
# command's arguments come from its wrong-args message, their types from
# the TypeError messages (learned once per run in a child, since a probe
# can crash too), and the tags a pointer type accepts by trying one block
# of every tag.  A batch is a script generated from the seed alone (never
# from results, which hold addresses), run in a child tclsh so a crash ends
# only the child; the crashing call is cut down to the calls it needs and
# written out as a script that shows the crash on its own.
#
#   tclsh fuzz-commands.tcl run OUT SEED COUNT ?options?
#       -batch N    calls per child (default 200)
#       -jobs N     children at a time (default 4)
#       -display    a pelm widget under $DISPLAY instead of an offscreen
#                   context; its subcommands and Tk photos are fuzzed too
#       -core       a 4.5 core profile context (default: compatibility)
#       -checked    ruvexglErrors on (GL errors raised, enums checked
#                   against their groups) and never turned off
#       -only RE    only commands matching RE
#       -minimise N cut down at most N crash groups (default 100)
#   tclsh fuzz-commands.tcl replay FILE...
#       runs each reproducer in a child; prints crash or ok per file
#   tclsh fuzz-commands.tcl learn ?-display? ?-core? ?-from N?   (child)

set here [file dirname [file normalize [info script]]]
set checked 0
set slotWaiters {}
set placeholder ?bad?

# ---------------------------------------------------------------- prologue

# The text every child starts with: the packages, a current context, the
# helpers forged pointers are made with, and a small model file.
proc prologue {display core} {
    set s "# fuzz-commands prologue ([expr {$display ? "display" : "offscreen"}][expr {$core ? ", core" : ""}])\n"
    set profile [expr {$core ? " -glversion 4.5 -profile core" : ""}]
    if {$display} {
        append s "package require Tk\nproc bgerror args {}\n"
    }
    append s "package require ruvexutil\npackage require ruvexdemoutil\npackage require ruvexgl\n"
    if {$::checked} {append s "ruvexglErrors on\n"}
    if {$display} {
        append s "package require ruvexpelm\n"
        append s "pelm .w -width 64 -height 64$profile\npack .w\nupdate\n.w makecurrent\n"
        append s "image create photo ph1 -width 8 -height 8\n"
    } else {
        append s "set ctx \[ruvexglContext create -width 32 -height 32$profile\]\n"
    }
    append s {
# SWIG writes a pointer as its bytes in memory order, two hex digits each.
proc ptrAddr {p} {
    if {![regexp {^_([0-9a-f]+)_p_(.*)$} $p -> hex tag]} {return 0}
    set a 0
    for {set i [expr {[string length $hex] - 2}]} {$i >= 0} {incr i -2} {
        set a [expr {$a * 256 + 0x[string range $hex $i $i+1]}]
    }
    return $a
}
proc ptrString {a tag} {
    set hex ""
    for {set i 0} {$i < 8} {incr i} {
        append hex [format %02x [expr {($a >> (8 * $i)) & 0xff}]]
    }
    return _${hex}_p_$tag
}
proc ptrTag {p} {
    if {[regexp {^_[0-9a-f]+_p_(.*)$} $p -> tag]} {return $tag}
    return void
}
# The address moved by delta bytes, the same tag.
proc forge {p delta} {ptrString [expr {[ptrAddr $p] + $delta}] [ptrTag $p]}
# The same address under another type's tag.
proc retag {p tag} {ptrString [ptrAddr $p] $tag}
# An address no block holds.
proc addr {a tag} {ptrString $a $tag}
# Written beside and renamed: children share the folder.
set f [open fuzz-cube.obj.[pid] w]
puts $f "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\ng side\nf 1/1/1 2/2/1 3/2/1\nf 1/1/1 3/2/1 4/1/1"
close $f
file rename -force fuzz-cube.obj.[pid] fuzz-cube.obj
}
    return $s
}

# ---------------------------------------------------------------- learning

proc emit {args} {
    puts $args
    flush stdout
}

proc numericKind {ctype} {
    if {[string match {*\**} $ctype]} {return pointer}
    if {[regexp {^(const )?(float|double|GLfloat|GLdouble|GLclampf|GLclampd)( const)?$} $ctype]} {return float}
    if {[regexp {^(const )?(unsigned |signed )?(char|short|int|long|long long|GL[a-z0-9]*|size_t|ssize_t|wide)( const)?$} $ctype]
        && ![regexp {^(const )?GL(sync|DEBUGPROC.*|eglImageOES|eglClientBufferEXT|VULKANPROCNV|vdpauSurfaceNV)} $ctype]} {
        return int
    }
    return opaque
}

# Values a probe tries for an argument whose type it has just learned, in
# order: each is tried when the one before is refused again.
proc benign {ctype} {
    switch [numericKind $ctype] {
        pointer {return {NULL}}
        float {return {0}}
        int {return {0}}
        default {return {0 NULL {}}}
    }
}

# The arguments a command's wrong-args message names, or "run" when the
# command takes none (it then ran), or "?" when the message says nothing.
proc usageOf {cmd} {
    emit call [list $cmd]
    set code [catch {$cmd} msg]
    if {[regexp {^Wrong number of arguments :\S+ (.*?)\s+argument \d+$} $msg -> u]} {return [list args $u]}
    if {[regexp {^Wrong # args\.:} $msg]} {return [list args {}]}
    if {[regexp {^wrong # args: should be "\S+ ?(.*)"} $msg -> u]} {return [list args $u]}
    if {$code == 0} {return [list run $msg]}
    return [list unknown $msg]
}

# Each argument's type: {c CTYPE}, {choice LIST} or {str}, learned from the
# errors one placeholder at a time.  Returns {types result}.
proc probe {cmd n base} {
    global placeholder
    set vals [lrepeat $n $placeholder]
    set types [lrepeat $n str]
    set tries [lrepeat $n 0]
    set result ""
    for {set iter 0} {$iter < 3 * $n + 2} {incr iter} {
        # What is known so far, in case this call ends the process.
        emit sig [dict replace $base types $types]
        emit call [list $cmd {*}$vals]
        set code [catch {$cmd {*}$vals} msg]
        if {$code == 0} {
            set result $msg
            break
        }
        if {[regexp {argument (\d+) of type '([^']*)'} $msg -> k t]} {
            incr k -1
            if {$k < 0 || $k >= $n} break
            set candidates [benign $t]
            set try [expr {[lindex $types $k 0] eq "c" ? [lindex $tries $k] + 1 : 0}]
            if {$try >= [llength $candidates]} {
                lset types $k [list c $t refused]
                break
            }
            lset types $k [list c $t]
            lset tries $k $try
            lset vals $k [lindex $candidates $try]
            continue
        }
        if {[regexp {^bad \S+ "\?bad\?": must be (.*)$} $msg -> list]} {
            set k [lsearch -exact $vals $placeholder]
            if {$k < 0} break
            set choices [string map {, { } { or } { }} $list]
            lset types $k [list choice $choices]
            lset vals $k [lindex $choices 0]
            continue
        }
        break
    }
    return [list $types $result $vals]
}

proc learn {argv} {
    global placeholder
    set display [expr {"-display" in $argv}]
    set core [expr {"-core" in $argv}]
    set ::checked [expr {"-checked" in $argv}]
    set from 0
    if {[set i [lsearch -exact $argv -from]] >= 0} {set from [lindex $argv $i+1]}
    # The packages one at a time, to know whose each command is.
    set before [info commands]
    if {$display} {package require Tk; set before [info commands]}
    set package {}
    foreach pkg {ruvexutil ruvexdemoutil ruvexgl ruvexpelm} {
        if {$pkg eq "ruvexpelm" && !$display} continue
        package require $pkg
        set now [info commands]
        foreach c $now {
            if {$c ni $before && ![dict exists $package $c]} {dict set package $c $pkg}
        }
        set before $now
    }
    uplevel #0 [prologue $display $core]
    set cmds {}
    foreach c [lsort [dict keys $package]] {
        # The fuzz's own context and the context command (each create makes
        # a context that stays) are left out, and so is turning the pointer
        # checks off: a script doing so takes on what unknown pointers do.
        if {[regexp {^(::)?ruvexglContext} $c] || $c eq "ruvexPointerChecks"} continue
        if {$::checked && $c eq "ruvexglErrors"} continue
        lappend cmds $c
    }
    emit total [llength $cmds]
    set produced {}
    for {set i $from} {$i < [llength $cmds]} {incr i} {
        set c [lindex $cmds $i]
        emit at $i
        lassign [usageOf $c] kind u
        set result ""
        set types {}
        set optional 0
        set variadic 0
        if {$kind eq "args"} {
            set words {}
            foreach w $u {
                if {$w eq "..." || [string match {*...*} $w]} {set variadic 1; continue}
                if {[string match {\?*\?} $w]} {incr optional; set w [string trim $w ?]}
                lappend words $w
            }
            set base [dict create name $c package [dict get $package $c] kind $kind \
                words $words types {} optional $optional variadic $variadic]
            lassign [probe $c [llength $words] $base] types result vals
        } elseif {$kind eq "run"} {
            set words {}
            set result $u
            set vals {}
        } else {
            set words {}
            set vals {}
        }
        set sig [dict create name $c package [dict get $package $c] kind $kind \
            words $words types $types optional $optional variadic $variadic]
        if {[regexp {^_[0-9a-f]+_p_(.*)$} $result -> tag]} {
            dict set sig produces $tag
            dict set sig probe $vals
            dict lappend produced $tag [list $c $vals]
        }
        emit sig $sig
    }
    return
}

# Second learning step, in a child of its own: which tags each pointer type
# accepts.  SIGS are the signatures of the first step.
proc learnTags {sigs display core known skip} {
    global placeholder
    uplevel #0 [prologue $display $core]
    foreach pkg {ruvexutil ruvexdemoutil ruvexgl} {package require $pkg}
    if {$display} {package require ruvexpelm}
    set makers {}
    foreach sig $sigs {
        if {[dict exists $sig produces] && ![dict exists $makers [dict get $sig produces]]} {
            # Sizes of 16, so a command reading a few elements stays inside.
            set call [list [dict get $sig name]]
            foreach v [dict get $sig probe] t [dict get $sig types] {
                lappend call [expr {[lindex $t 0] eq "c" && [numericKind [lindex $t 1]] eq "int" ? 16 : $v}]
            }
            dict set makers [dict get $sig produces] $call
        }
    }
    set done $known
    foreach sig $sigs {
        set types [dict get $sig types]
        for {set k 0} {$k < [llength $types]} {incr k} {
            lassign [lindex $types $k] what ctype refused
            if {$what ne "c" || [numericKind $ctype] eq "int" || [numericKind $ctype] eq "float"} continue
            if {[dict exists $done $ctype]} continue
            set vals {}
            foreach t [lrange $types 0 $k-1] {
                lassign $t w ct
                lappend vals [expr {$w eq "c" ? [lindex [benign $ct] 0] : ($w eq "choice" ? [lindex $ct 0] : "")}]
            }
            set after [lrepeat [expr {[llength $types] - $k - 1}] $placeholder]
            foreach tag [lsort [dict keys $makers]] {
                if {[list $ctype $tag] in $skip} continue
                emit at $ctype $tag
                if {[catch {uplevel #0 [dict get $makers $tag]} block] || ![string match _*_p_$tag $block]} continue
                emit call [list [dict get $sig name] {*}$vals $block {*}$after]
                catch {[dict get $sig name] {*}$vals $block {*}$after} msg
                if {![regexp "argument [expr {$k + 1}] of type" $msg]} {emit accept $ctype $tag}
                lappend skip [list $ctype $tag]
            }
            dict set done $ctype {}
            emit typedone $ctype
        }
    }
}

# ---------------------------------------------------------------- children

# Runs SCRIPT in a child tclsh; calls DONE with the file names and exit
# status when it ends.  At most ::jobs at a time.
proc spawn {name script done} {
    global out running timeout here
    set f [file join $out work $name.tcl]
    set fd [open $f w]
    puts $fd $script
    close $fd
    set o [file join $out work $name.out]
    set e [file join $out work $name.err]
    set pipe [open [list | sh -c {cd "$1" && exec timeout -k 5 "$2" tclsh "$3" >"$4" 2>"$5"} sh \
        [file join $out work] $timeout $f $o $e] r]
    fconfigure $pipe -blocking 0
    incr running
    fileevent $pipe readable [list reap $pipe $o $e $done]
}

proc reap {pipe o e done} {
    global running
    read $pipe
    if {![eof $pipe]} return
    fconfigure $pipe -blocking 1
    set status 0
    if {[catch {close $pipe} msg opts]} {
        set ec [dict get $opts -errorcode]
        # timeout(1) ends itself with the signal that ended its child.
        set signals {SIGHUP 1 SIGINT 2 SIGQUIT 3 SIGILL 4 SIGTRAP 5 SIGABRT 6 SIGBUS 7 SIGFPE 8
            SIGKILL 9 SIGSEGV 11 SIGPIPE 13 SIGALRM 14 SIGTERM 15}
        switch [lindex $ec 0] {
            CHILDSTATUS {set status [lindex $ec 2]}
            CHILDKILLED {
                set sig [lindex $ec 2]
                set status [expr {[dict exists $signals $sig] ? 128 + [dict get $signals $sig] : 255}]
            }
            default {set status 255}
        }
    }
    incr running -1
    if {[llength $::slotWaiters]} {
        after 0 [lindex $::slotWaiters 0]
        set ::slotWaiters [lrange $::slotWaiters 1 end]
    }
    {*}$done $o $e $status
}

proc waitSlot {limit} {
    global running
    while {$running >= $limit} {vwait running}
}

proc readFile {f} {
    if {![file exists $f]} {return ""}
    set fd [open $f r]
    set s [read $fd]
    close $fd
    return $s
}

# Runs SCRIPT now and waits: {status outText errText}.
proc runNow {name script} {
    global nowResult
    if {[info coroutine] ne ""} {
        # Inside a coroutine (one crash group being cut down while others
        # are): wait for a free slot and for the child without blocking.
        while {$::running >= $::jobs} {
            lappend ::slotWaiters [info coroutine]
            yield
        }
        spawn $name $script [list resumeWith [info coroutine]]
        return [yield]
    }
    waitSlot $::jobs
    spawn $name $script [list nowFinished $name]
    while {![info exists nowResult($name)]} {vwait nowResult}
    set r $nowResult($name)
    unset nowResult($name)
    return $r
}
proc resumeWith {coro o e status} {
    after 0 [list $coro [list $status [readFile $o] [readFile $e]]]
}
proc nowFinished {name o e status} {
    global nowResult
    set nowResult($name) [list $status [readFile $o] [readFile $e]]
}

# A batch script: the calls as a list, each preceded by its index on
# stdout so the parent knows which one ended the process (the library's
# own warnings go to stdout too, through C's buffer: only the marked lines
# count).
proc batchScript {lines} {
    global display core
    set s [prologue $display $core]
    append s "set fuzzCalls [list $lines]\n"
    append s {set fuzzIndex 0
foreach fuzzCall $fuzzCalls {
    puts "fuzz-commands: $fuzzIndex"
    flush stdout
    catch $fuzzCall
    incr fuzzIndex
}
puts "fuzz-commands: done"
flush stdout
}
    append s "exit 0\n"
    return $s
}

# A reproducer: the same calls written out plainly.
proc caseScript {lines note} {
    global display core
    set s "# $note\n# Run: TCLLIBPATH=build tclsh THIS (or tools/fuzz-commands replay THIS).\n"
    append s [prologue $display $core]
    append s "\n# The calls:\n"
    foreach l $lines {append s "catch {$l}\n"}
    append s "puts {fuzz-commands: no crash}\nexit 0\n"
    return $s
}

# ---------------------------------------------------------------- generation

proc rnd {n} {expr {int(rand() * $n)}}
proc pick {list} {lindex $list [rnd [llength $list]]}
proc chance {p} {expr {rand() < $p}}

set smallInts {0 1 2 3 4}
set countInts {5 7 8 16 64 1000 65536 1000000}
set edgeInts {-1 -2 -5 -4096 -2147483648 2147483647 2147483648 4294967295 4294967296
    9223372036854775807 -9223372036854775808 9223372036854775808 18446744073709551615
    -18446744073709551615 18446744073709551616 340282366920938463463374607431768211456}
set floats {0 1 -1 0.5 2 16 1e30 -1e30 1e308 -1e308 1e-310 3.4e38}
set deltas {4 8 12 16 64 4096 -8 -4096 1048576}
set outside {0x10 0x1000 0x7ffffffff000 0xdeadbeef0000 0xffffffffffff0000}

# A value for one argument: {text label}.  Pool references are written as
# variables so a reproducer means the same in every process.
proc genValue {type pool} {
    global smallInts countInts edgeInts floats deltas outside glEnums strings
    lassign $type what ctype
    switch $what {
        choice {
            if {[chance 0.9]} {return [list [list [pick $ctype]] ""]}
            return [list [list [pick {{} xyz 0}]] "bad choice"]
        }
        str {
            set r [rnd 10]
            if {$r < 6} {return [list [list [pick $strings]] ""]}
            if {$r < 8 && [llength $pool]} {return [list "\$[lindex [pick $pool] 0]" "pointer as string"]}
            return [list [list [pick $edgeInts]] "number as string"]
        }
    }
    switch [numericKind $ctype] {
        int {
            set r [rnd 10]
            if {$r < 3} {return [list [pick $smallInts] ""]}
            if {$r < 5} {return [list [pick $countInts] "count"]}
            if {$r < 7} {return [list [pick $edgeInts] "edge integer"]}
            if {[string match *enum* $ctype] || [string match *bitfield* $ctype] || $r < 8} {
                return [list [pick $glEnums] ""]
            }
            return [list [pick $smallInts] ""]
        }
        float {
            return [list [pick $floats] ""]
        }
    }
    # A pointer (or an opaque handle).
    set tags [tagsFor $ctype]
    set live {}
    set freed {}
    set other {}
    foreach p $pool {
        lassign $p var tag state
        if {$tags eq "*" || $tag in $tags || $tag eq "?"} {
            if {$state eq "live"} {lappend live $var} else {lappend freed $var}
        } else {
            lappend other $p
        }
    }
    set r [rnd 100]
    if {$r < 35 && [llength $live]} {return [list "\$[pick $live]" ""]}
    if {$r < 50 && [llength $freed]} {return [list "\$[pick $freed]" "freed"]}
    if {$r < 50 && [llength $pool]} {return [list "\$[lindex [pick $pool] 0]" "freed or other"]}
    if {$r < 65 && [llength $live]} {
        return [list "\[forge \$[pick $live] [pick $deltas]\]" "forged inside/past"]
    }
    set tag [expr {$tags eq "*" || $tags eq "" ? "void" : [pick $tags]}]
    if {$r < 72} {return [list "\[addr [pick $outside] $tag\]" "outside every block"]}
    if {$r < 82 && [llength $other]} {return [list "\[retag \$[lindex [pick $other] 0] $tag\]" "wrong tag"]}
    if {$r < 90} {return [list NULL "NULL"]}
    if {$r < 94} {return [list [list {}] "empty"]}
    return [list [list [pick {{1 2 3} {1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16} {0}}]] "list"]
}

proc tagsFor {ctype} {
    global tagTable
    if {[regexp {^(const )?(void|GLvoid)( const)? \*( const)?$} $ctype]} {return *}
    if {[dict exists $tagTable $ctype]} {return [dict get $tagTable $ctype]}
    return {}
}

# One call of CMD: {line label}.
proc genCall {sig pool} {
    set types [dict get $sig types]
    set n [llength $types]
    set req [expr {$n - [dict get $sig optional]}]
    set use $req
    if {$n > $req && [chance 0.5]} {set use [expr {$req + 1 + [rnd [expr {$n - $req}]]}]}
    set words [list [dict get $sig name]]
    set labels {}
    for {set k 0} {$k < $use} {incr k} {
        lassign [genValue [lindex $types $k] $pool] text label
        lappend words $text
        if {$label ne ""} {lappend labels "arg [expr {$k + 1}] [lindex $types $k 1]: $label"}
    }
    if {[chance 0.03]} {
        lappend words 0
        lappend labels "one argument too many"
    } elseif {$use > 0 && [chance 0.03]} {
        set words [lrange $words 0 end-1]
        lappend labels "one argument too few"
    }
    return [list [join $words] [join $labels "; "]]
}

# Commands that free their first pointer argument.
proc isDeleter {sig} {
    regexp {^(delete_|kexDelete|kexFree|ruvexDelete|gluDelete)} [dict get $sig name]
}

# A widget call (display mode): a subcommand of .w with plausible and
# careless arguments.
proc genWidgetCall {pool} {
    global widgetOptions strings edgeInts
    set sub [pick {configure configure cget render swapbuffers makecurrent postredisplay width height
        loadbitmapfont unloadbitmapfont snapshot bogus}]
    set words [list .w $sub]
    switch $sub {
        configure {
            for {set i [rnd 3]} {$i > 0} {incr i -1} {
                lappend words [pick $widgetOptions] [list [pick [concat $strings $edgeInts]]]
            }
        }
        cget {lappend words [pick [concat $widgetOptions -bogus]]}
        loadbitmapfont {if {[chance 0.5]} {lappend words [pick {-family -size -weight -slant x-y}] [list [pick [concat $strings $edgeInts]]]}}
        unloadbitmapfont {lappend words [pick [concat $edgeInts {0 1 1000}]]}
        snapshot {lappend words [pick {ph1 ph2 nosuch {}}]}
    }
    return [list [join $words] "widget"]
}

# Batch B of the run: its calls and labels, from the seed alone.
proc genBatch {b} {
    global seed batch sigs byPackage makers deleters display
    expr {srand(($seed * 1000003 + $b) % 2147483647)}
    set lines {}
    set labels {}
    set pool {}
    set v 0
    # Blocks of a dozen tags to start with: vectors of 1, 4 and 16
    # elements, records, a model read from a file.
    set tags [lsort [dict keys $makers]]
    set chosen {}
    while {[llength $chosen] < min(12, [llength $tags])} {
        set t [pick $tags]
        if {$t ni $chosen} {lappend chosen $t}
    }
    foreach tag $chosen {
        foreach size {1 4 16} {
            set maker [dict get $makers $tag]
            set call [dict get $maker name]
            foreach t [dict get $maker types] {
                lassign $t what ctype
                if {$what eq "c" && [numericKind $ctype] eq "int"} {
                    lappend call $size
                } elseif {$what eq "choice"} {
                    lappend call [lindex $ctype 0]
                } elseif {$what eq "str"} {
                    lappend call fuzz-cube.obj
                } else {
                    lappend call 0
                }
            }
            lappend lines "set p$v \[$call\]"
            lappend labels "block"
            lappend pool [list p$v $tag live]
            incr v
            if {[llength [dict get $maker types]] == 0} break
        }
    }
    if {[dict exists $makers _KEXmodel]} {
        lappend lines "set p$v \[kexReadOBJ fuzz-cube.obj\]"
        lappend labels block
        lappend pool [list p$v _KEXmodel live]
        incr v
    }
    set packages [dict keys $byPackage]
    set weights {ruvexutil 40 ruvexdemoutil 8 ruvexgl 45 ruvexpelm 7}
    while {[llength $lines] < $batch} {
        set r [rnd 100]
        set pkg ruvexgl
        foreach {p w} $weights {
            if {$p ni $packages} continue
            if {$r < $w} {set pkg $p; break}
            incr r -$w
        }
        if {$pkg eq "ruvexpelm" && $display && [chance 0.7]} {
            lassign [genWidgetCall $pool] line label
            lappend lines $line
            lappend labels $label
            continue
        }
        if {![dict exists $byPackage $pkg]} continue
        if {[chance 0.08] && [llength $deleters]} {
            # A delete of a pool block: later uses of it are uses after free.
            set sig [pick $deleters]
        } else {
            set sig [pick [dict get $byPackage $pkg]]
        }
        lassign [genCall $sig $pool] line label
        if {[dict exists $sig produces] && [chance 0.5]} {
            set line "set p$v \[$line\]"
            lappend pool [list p$v [dict get $sig produces] live]
            incr v
        } elseif {[string match *_get [dict get $sig name]] && [chance 0.5]} {
            # A field's value: perhaps an array a record owns, of a tag
            # known only when it runs.
            set line "set p$v \[$line\]"
            lappend pool [list p$v ? live]
            incr v
        } elseif {[isDeleter $sig] && [regexp {^\S+ \$(p\d+)$} $line -> var]} {
            set i [lsearch -index 0 $pool $var]
            lset pool $i 2 freed
        }
        lappend lines $line
        lappend labels $label
    }
    return [list $lines $labels]
}

# ---------------------------------------------------------------- crashes

# The calls the crashing call needs: those that make or touch the
# variables it uses, followed through the variables they use.
proc slice {lines k} {
    set need [regexp -all -inline {\$p\d+} [lindex $lines $k]]
    set keep [list $k]
    set changed 1
    while {$changed} {
        set changed 0
        for {set i 0} {$i < $k} {incr i} {
            if {$i in $keep} continue
            set l [lindex $lines $i]
            set defs [regexp -all -inline {set (p\d+) } $l]
            set uses [regexp -all -inline {\$p\d+} $l]
            foreach {- d} $defs {lappend uses \$$d}
            foreach u $uses {
                if {$u in $need} {
                    lappend keep $i
                    foreach x [regexp -all -inline {\$p\d+} $l] {if {$x ni $need} {lappend need $x}}
                    set changed 1
                    break
                }
            }
        }
    }
    set r {}
    foreach i [lsort -integer $keep] {lappend r [lindex $lines $i]}
    return $r
}

# Whether LINES crash at their last call.
proc crashesAtEnd {lines} {
    global tries
    incr tries
    lassign [runNow try$tries [batchScript $lines]] status o e
    set last [lastMark $o]
    expr {$status != 0 && $last eq [expr {[llength $lines] - 1}]}
}

# The smallest sequence found that still crashes at its last call, within
# a budget of child runs.
proc minimise {lines k} {
    set cut [slice $lines $k]
    if {![crashesAtEnd $cut]} {
        set cut [lrange $lines 0 $k]
        if {![crashesAtEnd $cut]} {return {}}
        # Halves, then quarters... of the calls before the last one.
        set chunk [expr {[llength $cut] / 2}]
        set budget 30
        while {$chunk >= 1 && $budget > 0} {
            set i 0
            while {$i < [llength $cut] - 1 && $budget > 0} {
                set j [expr {min($i + $chunk, [llength $cut] - 1) - 1}]
                set try [lreplace $cut $i $j]
                incr budget -1
                if {[crashesAtEnd $try]} {set cut $try} else {incr i $chunk}
            }
            set chunk [expr {$chunk / 2}]
        }
        return $cut
    }
    # One call at a time out of the slice.
    for {set i [expr {[llength $cut] - 2}]} {$i >= 0} {incr i -1} {
        set try [lreplace $cut $i $i]
        if {[crashesAtEnd $try]} {set cut $try}
    }
    return $cut
}

# What the child's stderr says: the sanitizer's kind and the first frame
# in our libraries or in the driver, or the signal.
proc crashKind {status err} {
    if {[regexp {ERROR: AddressSanitizer: ([a-z-]+)} $err -> kind]} {
    } elseif {[regexp {runtime error: ([^\n]*)} $err -> kind]} {
        set kind "ub: [regsub -all {0x[0-9a-f]+|[0-9]+} $kind N]"
    } elseif {$status == 124 || $status == 137} {
        set kind timeout
    } elseif {$status > 128} {
        set kind "signal [expr {$status - 128}]"
    } else {
        set kind "exit $status"
    }
    set where ""
    foreach line [split $err \n] {
        if {[regexp {#\d+ 0x[0-9a-f]+ in (\S+) (\S+)} $line -> fn loc]} {
            if {[regexp {sanitizer|libc\.so|libtcl} $loc]} continue
            if {[regexp {/work/|libruvex|libgallium|swrast|libGL|dri} $loc]} {
                set where "$fn [file tail [lindex [split $loc :] 0]]"
                break
            }
        }
    }
    return [list $kind $where]
}

# ---------------------------------------------------------------- the run

proc loadSignatures {} {
    global out display core sigs tagTable placeholder
    set flags {}
    if {$::checked} {lappend flags -checked}
    if {$display} {lappend flags -display}
    if {$core} {lappend flags -core}
    set byName {}
    set from 0
    set total ?
    set learnCrashes {}
    while 1 {
        set script "set argv [list [concat learn $flags -from $from]]\nsource [list $::here/fuzz-commands.tcl]\n"
        lassign [runNow learn$from $script] status o e
        set last {}
        set at $from
        foreach line [split $o \n] {
            switch [lindex $line 0] {
                total {set total [lindex $line 1]}
                at {set at [lindex $line 1]}
                sig {dict set byName [dict get [lindex $line 1] name] [lindex $line 1]}
                call {set last [lindex $line 1]}
            }
        }
        if {$status == 0} break
        lappend learnCrashes [list $last [crashKind $status $e]]
        puts "learning: a probe ended the child ([lindex [crashKind $status $e] 0]): $last"
        set from [expr {$at + 1}]
    }
    set sigs [dict values $byName]
    puts "learned [llength $sigs] of $total commands"
    # The tags pointer types accept.
    # A trial can crash too: the child starts again after it.
    set tagTable {}
    set typesDone {}
    set skip {}
    set round 0
    while 1 {
        set script "set argv [list [concat tags $flags]]\nset fuzzSigs [list $sigs]\n"
        append script "set fuzzKnown [list $typesDone]\nset fuzzSkip [list $skip]\n"
        append script "source [list $::here/fuzz-commands.tcl]\n"
        lassign [runNow tags[incr round] $script] status o e
        set at {}
        foreach line [split $o \n] {
            switch [lindex $line 0] {
                at {set at [lrange $line 1 2]; lappend skip $at}
                call {set last [lindex $line 1]}
                accept {dict lappend tagTable [lindex $line 1] [lindex $line 2]}
                typedone {dict set typesDone [lindex $line 1] {}}
            }
        }
        if {$status == 0} break
        lappend learnCrashes [list $last [crashKind $status $e]]
        puts "learning tags: a trial ended the child ([lindex [crashKind $status $e] 0]): $last"
    }
    return $learnCrashes
}

proc run {argv} {
    global out seed batch jobs display core only sigs byPackage makers deleters \
        glEnums strings widgetOptions tries timeout running
    lassign $argv out seed count
    set opts [lrange $argv 3 end]
    set batch 200
    set jobs 4
    set display 0
    set core 0
    set only .
    set minimiseMax 100
    set timeout 60
    for {set i 0} {$i < [llength $opts]} {incr i} {
        switch -- [lindex $opts $i] {
            -batch {set batch [lindex $opts [incr i]]}
            -jobs {set jobs [lindex $opts [incr i]]}
            -display {set display 1}
            -core {set core 1}
            -checked {set ::checked 1}
            -only {set only [lindex $opts [incr i]]}
            -minimise {set minimiseMax [lindex $opts [incr i]]}
            default {error "unknown option [lindex $opts $i]"}
        }
    }
    set running 0
    set tries 0
    set ::resumed 0
    set ::slotWaiters {}
    file mkdir [file join $out work] [file join $out cases]
    set start [clock seconds]
    set learnCrashes [loadSignatures]

    # Tables the generator draws from.
    set byPackage {}
    set makers {}
    set deleters {}
    foreach sig $sigs {
        if {![regexp -- $only [dict get $sig name]]} continue
        if {[dict get $sig kind] ni {args run}} continue
        dict lappend byPackage [dict get $sig package] $sig
        if {[isDeleter $sig]} {lappend deleters $sig}
    }
    foreach sig $sigs {
        if {![dict exists $sig produces]} continue
        set tag [dict get $sig produces]
        # A maker takes only numbers, names and strings: a vector's
        # constructor, a record's, a model read from a file.
        set simple 1
        foreach t [dict get $sig types] {
            if {[lindex $t 0] eq "c" && [numericKind [lindex $t 1]] ni {int float}} {set simple 0}
        }
        if {!$simple} continue
        if {![dict exists $makers $tag] || [string match new_* [dict get $sig name]]} {
            dict set makers $tag $sig
        }
    }
    set glEnums {0 1 2}
    foreach v [info globals GL_*] {}
    set enumFile [file join $out work enums.txt]
    set glEnums [lsort -unique [readFile $enumFile]]
    if {[llength $glEnums] == 0} {set glEnums {0 1 2 0x1401 0x1406 0x8892 0x0de1}}
    set strings [list {} abc NULL 0 -1 {1 2 3 4} fuzz-cube.obj fuzz-out.obj nosuch.png \
        {%s%s%n%x} [string repeat x 70000] "a\u00e9\u4e2d" {{} {}} ph1 .w]
    set widgetOptions {-width -height -double -rgba -depth -stencil -accum -alpha -ident -sharelist
        -sharecontext -displayproc -reshapeproc -createproc -destroyproc -timer -swapinterval
        -glversion -profile -debugcontext -multisample -samples -cursor -extensions}

    # The batches, several at a time; a crash is kept with its batch.
    set ::calls {}
    set ::crashes {}
    set b 0
    set made 0
    while {$made < $count} {
        waitSlot $jobs
        lassign [genBatch $b] lines labels
        set lines [lrange $lines 0 [expr {$count - $made - 1 + [countBlocks $labels]}]]
        incr made [expr {[llength $lines] - [countBlocks $labels]}]
        set ::batchLines($b) [list $lines $labels]
        spawn b$b [batchScript $lines] [list batchDone $b]
        incr b
    }
    while {$running > 0} {vwait running}

    # Crash groups: one per command and kind, each cut down and written out.
    set groups {}
    foreach c $::crashes {
        lassign $c bi k status kind where cmd pkg
        dict lappend groups [list $pkg $cmd $kind] $c
    }
    # The groups are cut down side by side, each in a coroutine of its own.
    set n 0
    set ::report {}
    set ::cutting 0
    foreach key [lsort [dict keys $groups]] {
        incr ::cutting
        coroutine cut$n cutGroup $n $key [dict get $groups $key] [expr {$n < $minimiseMax}]
        incr n
    }
    while {$::cutting > 0} {vwait ::cutting}
    set report [lsort -index 6 $::report]

    # The table.
    set fd [open [file join $out results.txt] w]
    set lines [list "seed $seed, [expr {[clock seconds] - $start}] s, [expr {$display ? "pelm widget" : "offscreen context"}][expr {$core ? " (core)" : ""}], build $::env(TCLLIBPATH)" ""]
    lappend lines [format "%-14s %10s %8s %8s %6s" package calls crashes groups hangs]
    set totalCalls 0
    set totalCrashes 0
    set totalHangs 0
    set totalGroups 0
    foreach pkg {ruvexutil ruvexdemoutil ruvexgl ruvexpelm} {
        set calls [expr {[dict exists $::calls $pkg] ? [dict get $::calls $pkg] : 0}]
        set crashes 0
        set hangs 0
        set g 0
        # A call still running after the time limit is a hang, not a crash.
        foreach c $::crashes {
            if {[lindex $c 6] ne $pkg} continue
            if {[lindex $c 3] eq "timeout"} {incr hangs} else {incr crashes}
        }
        foreach r $report {if {[lindex $r 0] eq $pkg && [lindex $r 2] ne "timeout"} {incr g}}
        if {$calls == 0 && $crashes == 0} continue
        lappend lines [format "%-14s %10d %8d %8d %6d" $pkg $calls $crashes $g $hangs]
        incr totalCalls $calls
        incr totalCrashes $crashes
        incr totalHangs $hangs
        incr totalGroups $g
    }
    lappend lines [format "%-14s %10d %8d %8d %6d" all $totalCalls $totalCrashes $totalGroups $totalHangs]
    # By the fault the crashing call carried (the first one named).
    set causes {}
    foreach c $::crashes {
        lassign $c bi k status kind
        if {$kind eq "timeout"} continue
        set label [lindex [split [lindex $::batchLines($bi) 1 $k] \;] 0]
        regsub {^arg \d+ [^:]*: } $label {} label
        if {$label eq ""} {set label "no pointer or count fault (an enum, a flag, a state)"}
        dict incr causes $label
    }
    lappend lines "" "crashes by the fault of the crashing call:"
    foreach {label n} [lsort -stride 2 -index 1 -integer -decreasing $causes] {
        lappend lines [format "  %6d  %s" $n $label]
    }
    if {[llength $learnCrashes]} {
        lappend lines "" "probes that crashed while learning (benign arguments: 0, NULL):"
        foreach lc $learnCrashes {lappend lines "  [lindex $lc 0]   ([join [lindex $lc 1]])"}
    }
    lappend lines "" "crash groups (package command kind where: crashes, calls in the reproducer, file):"
    foreach r $report {
        lassign $r pkg cmd kind where count ncut file note
        lappend lines "  $pkg $cmd: $kind $where: $count, $ncut calls, cases/$file"
        lappend lines "      $note"
    }
    puts $fd [join $lines \n]
    close $fd
    puts [join $lines \n]
    return [expr {$totalCrashes + [llength $learnCrashes] > 0}]
}

proc cutGroup {n key crashes minimise} {
    global out seed
    lassign $key pkg cmd kind
    lassign [lindex $crashes 0] bi k status kind where
    lassign $::batchLines($bi) lines labels
    set name [format %03d-%s-%s $n $cmd [regsub -all {[^a-z0-9]+} $kind -]]
    set cut {}
    if {$minimise} {set cut [minimise $lines $k]}
    set note "[lindex $labels $k]"
    if {[llength $cut] == 0} {
        set cut [lrange $lines 0 $k]
        set note "not cut down: $note"
    }
    set fd [open [file join $out cases $name.tcl] w]
    puts -nonewline $fd [caseScript $cut "fuzz-commands seed $seed batch $bi call $k: $pkg $cmd, $kind $where; $note"]
    close $fd
    lappend ::report [list $pkg $cmd $kind $where [llength $crashes] [llength $cut] $name.tcl $note]
    incr ::cutting -1
}

proc lastMark {text} {
    set last ""
    foreach {- m} [regexp -all -inline -line {^fuzz-commands: (\S+)$} $text] {set last $m}
    return $last
}

proc countBlocks {labels} {
    set n 0
    foreach l $labels {if {$l eq "block"} {incr n}}
    return $n
}

proc batchDone {b o e status} {
    global sigs
    lassign $::batchLines($b) lines labels
    set text [readFile $o]
    set ran [llength $lines]
    set crashed 0
    set k -1
    set last [lastMark $text]
    if {$last ne "done" || $status != 0} {
        if {$last eq "done"} {
            set k [expr {[llength $lines] - 1}]
            set cmd "(exit)"
        } elseif {[string is integer -strict $last]} {
            set k $last
            set cmd [commandOf [lindex $lines $k]]
        } else {
            set k 0
            set cmd "(prologue)"
        }
        set ran [expr {$k + 1}]
        set crashed 1
    }
    # Calls per package (the blocks made first are counted too).
    for {set i 0} {$i < $ran} {incr i} {
        dict incr ::calls [packageOf [commandOf [lindex $lines $i]]]
    }
    if {$crashed} {
        lassign [crashKind $status [readFile $e]] kind where
        lappend ::crashes [list $b $k $status $kind $where $cmd [packageOf $cmd]]
        file copy -force $e [file join $::out work b$b.crash.err]
        file copy -force [file join $::out work b$b.tcl] [file join $::out work b$b.crash.tcl]
        # The calls after the crashing one go on in a new child, after the
        # same first blocks (the blocks made on the way are gone).
        if {$k + 1 < [llength $lines] && $k >= [countBlocks $labels] && $cmd ni {(exit) (prologue)}} {
            set n [countBlocks $labels]
            set rest [list [concat [lrange $lines 0 $n-1] [lrange $lines $k+1 end]] \
                [concat [lrange $labels 0 $n-1] [lrange $labels $k+1 end]]]
            set r r[incr ::resumed]
            set ::batchLines($r) $rest
            spawn b$r [batchScript [lindex $rest 0]] [list batchDone $r]
        }
    }
    file delete [file join $::out work b$b.tcl] $o $e
}

proc commandOf {line} {
    regexp {^(?:set p\d+ \[)?(\S+)} $line -> cmd
    return $cmd
}

proc packageOf {cmd} {
    global packageIndex sigs
    if {![info exists packageIndex]} {
        foreach sig $sigs {set packageIndex([dict get $sig name]) [dict get $sig package]}
    }
    if {[info exists packageIndex($cmd)]} {return $packageIndex($cmd)}
    if {[string match .w* $cmd]} {return ruvexpelm}
    return other
}

proc replay {files} {
    global out jobs running timeout
    set out [file join [pwd] build-fuzz commands-replay]
    file mkdir [file join $out work]
    set jobs 1
    set running 0
    set timeout 60
    set bad 0
    foreach f $files {
        lassign [runNow replay [readFile $f]] status o e
        if {$status == 0 && [string match "*fuzz-commands: no crash*" $o]} {
            puts "ok     $f"
        } else {
            puts "crash  $f ([join [crashKind $status $e]])"
            set bad 1
        }
    }
    return $bad
}

# ---------------------------------------------------------------- main

# Tk takes options from argv (-display among them): it sees none.
set fuzzArgv $argv
set argv {}
switch [lindex $fuzzArgv 0] {
    learn {learn [lrange $fuzzArgv 1 end]; exit 0}
    tags {
        set checked [expr {"-checked" in $fuzzArgv}]
        learnTags $fuzzSigs [expr {"-display" in $fuzzArgv}] [expr {"-core" in $fuzzArgv}] $fuzzKnown $fuzzSkip
        # The registry's enumerant values, for GLenum arguments.
        set fd [open enums.txt w]
        foreach v [info globals GL_*] {
            if {[string is wide -strict [set ::$v]]} {puts $fd [set ::$v]}
        }
        close $fd
        exit 0
    }
    run {exit [run [lrange $fuzzArgv 1 end]]}
    replay {exit [replay [lrange $fuzzArgv 1 end]]}
    default {
        puts stderr "usage: [info script] run OUT SEED COUNT ?options? | replay FILE..."
        exit 2
    }
}
