apply {{script value} {
        package require Tk
        wm withdraw .
        package require ruvexutil
        set r [uplevel #0 $script]
        set f [open $value w]
        puts -nonewline $f $r
        close $f
        exit 0
    }} {apply {{file mode command helpers} {
        source $helpers
        glContext
        set m [kexReadOBJ $file]
        if {[kexHaveMaterials $m]} {kexFacetNormals $m}
        $command $m $mode
        return
    }} /work/wt/offscreen/modeldraw.files/bare.obj 2 kexList /work/wt/offscreen/tests/gl_helpers.tcl} /work/wt/offscreen/modeldraw.files/child.value
