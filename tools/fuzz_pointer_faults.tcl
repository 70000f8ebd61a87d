# A command-level fuzz of ruvexutil and ruvexdemoutil with the pointer
# faults a caller makes: freed and forged pointers, pointers into blocks
# too short, of another type or owned by a model, numbers beyond their
# type, lists and words where pointers go.  Run by tools/fuzz-pointer-faults
# in the sanitizer build; every call is written to the log before it runs,
# so a crash names it.  No Tk: the photo commands are called all the same
# (their arguments are converted and checked before they ask for Tk).
#   tclsh tools/fuzz_pointer_faults.tcl SEED CALLS LOG
lassign $argv seed calls logFile
expr {srand($seed)}
set log [open $logFile w]
fconfigure $log -buffering line

set before [info commands]
package require ruvexutil
package require ruvexdemoutil
set commands {}
foreach c [lsort [info commands]] {
    # The logo draws through GL, which needs a context this process has not.
    if {$c ni $before && ![string match ruvexOglLogo* $c]} {
        lappend commands $c
    }
}

# The number of script arguments a command takes, from its usage text
# (asked with one argument too many, so that nothing runs).
proc arity {c} {
    catch {$c 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24} message
    if {[regexp {^Wrong # args\.:\S+ (.*)  argument} $message -> names]} {
        return [llength $names]
    }
    return 2
}
set arities {}
foreach c $commands {
    dict set arities $c [arity $c]
}

proc pick {list} {
    lindex $list [expr {int(rand() * [llength $list])}]
}

# Blocks made afresh for each call: a call may free any of them.
proc pool {} {
    set live [new_float 4]
    set freed [new_float 4]
    delete_float $freed
    set m [kexNewModel fuzz]
    kexAddGroup $m g
    KEXmodel_vertices_set $m [new_GLfloat 12]
    KEXmodel_numvertices_set $m 3
    set dead [kexNewModel dead]
    set deadGroup [kexAddGroup $dead g]
    kexDeleteModel $dead
    list $live $freed [float_ind $live 3] [float_ind $live 4] [new_GLubyte 1] [new_double 2] \
        [new_int 0] [new_short 3] [new_GLbyte 2] [new_uint 1] \
        $m [kexFindGroup $m g] [KEXmodel_vertices_get $m] $dead $deadGroup \
        [new_KEXmaterial] [new_KEXtriangle] [new_KEXgroup] [ruvexNewArcBall 4 4] [ruvexNewSwatch] \
        [ruvexNewRandomGen 7] [new_ArcBallStruct] \
        _0010000000000000_p_float _[string range $live 1 16]_p__KEXmodel \
        _[string range [GLubyte_ind [GLubyte_convert $live] 8] 1 16]_p_float \
        _zz_p_float NULL
}

set numbers {0 1 -1 2 3 4 16 255 256 65536 2147483647 2147483648 -2147483648 4294967295
    4294967296 18446744073709551615 -18446744073709551615 1000000 -1000000 0.5 1e39 -1e39 Inf NaN
    0x10 {} abc {3 0 4} {1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16} nosuchphoto
    /dev/null /nonexistent/x.obj fuzz.out GLfloat float GLubyte -mipmap}

for {set n 0} {$n < $calls} {incr n} {
    set c [pick $commands]
    set k [dict get $arities $c]
    set r [expr {rand()}]
    if {$r < 0.05} {
        incr k -1
    } elseif {$r < 0.1} {
        incr k
    }
    # The blocks live a few calls, so what one call sets the next ones meet.
    if {$n % 8 == 0} {
        set p [pool]
    }
    set call [list $c]
    for {set i 0} {$i < $k} {incr i} {
        if {rand() < 0.6} {
            lappend call [pick $p]
        } else {
            lappend call [pick $numbers]
        }
    }
    puts $log $call
    catch {uplevel #0 $call}
}
puts $log "done $calls calls"
close $log
exit 0
